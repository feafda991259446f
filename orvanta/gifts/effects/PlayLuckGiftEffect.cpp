/*
 * Animates copies of a gift image toward a set of points, either flying in from outside the area
 * or appearing one after another. Init loads the points and resets the progress, Step advances it,
 * and Draw only reads it after clearing the layer. Both players take the half of the image to draw
 * from the toggle in their base class.
 */
#include "orvanta/gifts/effects/PlayLuckGiftEffect.h"

#include "orvanta/app/core/RandomSource.h"

namespace {
int Random(uint32_t bound) {
  return static_cast<int>(RandomSource().Below(bound));
}
}  // namespace

void IPlayLuckyGiftEffect::DrawHalf(Gdiplus::Graphics& g, Gdiplus::Image* image, int x, int y) const {
  // The half is rounded down: an image 101 wide gives two halves of 50, and its last column is not
  // drawn.
  const int half = static_cast<int>(image->GetWidth() * 0.5);
  const int height = static_cast<int>(image->GetHeight());
  g.DrawImage(image, Gdiplus::Rect(x, y, half, height), m_toggle ? 0 : half, 0, half, height,
              Gdiplus::UnitPixel);
}

void IPlayLuckyGiftEffect::ClearLayer(HDC dc, const RECT& layer) {
  // Only the shape's own layer: the clear and the copies stay inside the area, so what other
  // players drew elsewhere in the same composite stays.
  HRGN clip = CreateRectRgnIndirect(&layer);
  // The clip stays selected after this method returns, so the Graphics that Draw creates next is
  // confined to the layer too. The device context keeps its own copy of the region, which is why
  // the handle can be deleted at once.
  SelectClipRgn(dc, clip);
  DeleteObject(clip);
  Gdiplus::Graphics(dc).Clear(Gdiplus::Color(0, 0, 0, 0));
}

int CPlayLuckGiftEffect<0>::Init(uint16_t frames, int left, int top, int right, int bottom,
                                 const std::vector<POINT>& points) {
  m_particles.clear();
  const int width = right - left, height = bottom - top;
  for (const POINT& t : points) {
    const int a = Random(100), b = Random(100), k = Random(10);
    int x = 0, y = 0;
    if (k <= 2) {  // from the left
      x = -b;
      y = t.y - 200 + Random(400);
    } else if (k <= 4) {  // from the top
      x = t.x - 500 + Random(1000);
      y = -a;
    } else if (k <= 7) {  // from the right
      x = b + width;
      y = t.y - 200 + Random(400);
    } else {  // from the bottom
      x = t.x - 500 + Random(1000);
      y = a + height;
    }
    // The step is kept as a fraction: from x -50 to 250 in 40 frames is 7.5 pixels a step.
    m_particles.push_back(Particle{x, y, static_cast<int>(t.x), static_cast<int>(t.y),
                                   static_cast<double>(t.x - x) / frames,
                                   static_cast<double>(t.y - y) / frames, frames, 0, false});
  }
  return 1;
}

void CPlayLuckGiftEffect<0>::Step() {
  for (Particle& p : m_particles) {
    // Settling takes one step more than the flight: with 30 frames, the 31st call sets the flag.
    if (p.step == p.frames)
      p.settled = true;
    else
      ++p.step;
  }
}

POINT CPlayLuckGiftEffect<0>::Position(const Particle& p) {
  // Truncation can leave the product short of the point, as one pixel over 49 frames comes to just
  // under 1 and is cut to 0, so a settled copy uses the target itself.
  if (p.settled) return POINT{p.targetX, p.targetY};
  return POINT{p.startX + static_cast<int>(p.step * p.stepX), p.startY + static_cast<int>(p.step * p.stepY)};
}

void CPlayLuckGiftEffect<0>::Draw(HDC dc, Gdiplus::Image* image, const RECT& layer) {
  ClearLayer(dc, layer);
  if (!image) return;
  Gdiplus::Graphics g(dc);
  for (const Particle& p : m_particles) {
    const POINT at = Position(p);
    DrawHalf(g, image, at.x, at.y);
  }
}

int CPlayLuckGiftEffect<1>::Init(uint16_t frames, int, int, int, int, const std::vector<POINT>& points) {
  m_frames = frames;
  m_step = 0;
  m_points = points;
  m_perFrame = frames ? static_cast<float>(points.size()) / frames : static_cast<float>(points.size());
  return 1;
}

void CPlayLuckGiftEffect<1>::Step() {
  if (m_step < m_frames) ++m_step;
}

// Rounds the steps' share up, capped at the number of points: 10 points over 4 frames show 3, 5,
// 8, then 10.
size_t CPlayLuckGiftEffect<1>::Shown() const {
  size_t n = 0;
  while (n < m_points.size() && static_cast<float>(n) < m_step * m_perFrame) ++n;
  return n;
}

void CPlayLuckGiftEffect<1>::Draw(HDC dc, Gdiplus::Image* image, const RECT& layer) {
  ClearLayer(dc, layer);
  if (!image) return;
  Gdiplus::Graphics g(dc);
  const size_t shown = Shown();
  for (size_t i = 0; i < shown; ++i) DrawHalf(g, image, m_points[i].x, m_points[i].y);
}
