// The players of the lucky-gift number shapes: copies of a two-frame gift image that fly in and
// settle on the points of a shape (scatter-gather), or that appear point by point (progressive).
// Steps advance on the animation tick; painting only draws the current state, so an extra paint
// neither speeds a shape up nor moves a copy.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/gdiplus.h"

class IPlayLuckyGiftEffect {
 public:
  virtual ~IPlayLuckyGiftEffect() = default;
  // `frames` steps over the drawing area to the points; 1.
  virtual int Init(uint16_t frames, int left, int top, int right, int bottom,
                   const std::vector<POINT>& points) = 0;
  // One animation step.
  virtual void Step() = 0;
  // Clears `layer` of the device context to transparent and draws the copies inside it, each the
  // current half of `image`.
  virtual void Draw(HDC dc, Gdiplus::Image* image, const RECT& layer) = 0;
  // Flips which half of the image is drawn; the new value.
  uint8_t ToggleFrame() {
    m_toggle = !m_toggle;
    return m_toggle;
  }
  uint8_t Toggle() const { return m_toggle; }

 protected:
  // Draws the current half (left while the toggle is set) of the image at (x, y), unscaled.
  void DrawHalf(Gdiplus::Graphics& g, Gdiplus::Image* image, int x, int y) const;
  static void ClearLayer(HDC dc, const RECT& layer);

  uint8_t m_toggle = 1;
};

template <int Kind>
class CPlayLuckGiftEffect;

// Scatter, then gather: each copy starts outside one edge of the area and moves in a straight line
// to its point in `frames` steps.
template <>
class CPlayLuckGiftEffect<0> : public IPlayLuckyGiftEffect {
 public:
  struct Particle {
    int startX, startY, targetX, targetY;
    double stepX, stepY;
    uint16_t frames, step;
    bool settled;  // stands exactly on its point
  };
  int Init(uint16_t frames, int left, int top, int right, int bottom,
           const std::vector<POINT>& points) override;
  void Step() override;
  void Draw(HDC dc, Gdiplus::Image* image, const RECT& layer) override;
  // Where the copy stands now.
  static POINT Position(const Particle& p);
  const std::vector<Particle>& Particles() const { return m_particles; }

 private:
  std::vector<Particle> m_particles;
};

// Progressive: the points appear in order, an equal share of them each step.
template <>
class CPlayLuckGiftEffect<1> : public IPlayLuckyGiftEffect {
 public:
  int Init(uint16_t frames, int left, int top, int right, int bottom,
           const std::vector<POINT>& points) override;
  void Step() override;
  void Draw(HDC dc, Gdiplus::Image* image, const RECT& layer) override;
  // How many points are drawn now.
  size_t Shown() const;

 private:
  uint16_t m_frames = 0;
  uint16_t m_step = 0;
  float m_perFrame = 0;
  std::vector<POINT> m_points;
};
