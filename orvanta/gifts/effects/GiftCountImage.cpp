/*
 * Chooses, caches and draws the picture of the count beside a gift. Prepare takes a ready-made
 * animated strip for a special count or composes a still one from glyph cells, and leaves
 * m_current pointing at the entry in m_images. Draw cuts the frame for the tick out of that entry
 * and places it by count and item. Draw paints nothing before Prepare has found an image, after a
 * failed load or after Clear.
 */
#include "orvanta/gifts/effects/GiftCountImage.h"

#include <memory>
#include <string>

#include "common/DrawHelpers.h"
#include "orvanta/app/res/ResImagePath.h"

namespace {
constexpr int kSpecialCountType = 108;
constexpr int kGlyphsType = 109;
constexpr int kGlyphWidth = 23, kGlyphHeight = 34;
}  // namespace

bool GiftCountImage::HasNoCount(uint32_t item) {
  switch (item) {
    case 37:
    case 48:
    case 59:
    case 81:
    case 86:
    case 93:
    case 94:
    case 113:
    case 126:
    case 127: return true;
    default: return false;
  }
}

// The three outputs are written only on a match; on false the caller has to fill them, as Prepare
// does for the glyph image.
bool GiftCountImage::SpecialStrip(uint32_t count, int* width, int* height, int* frames) {
  struct Row {
    uint32_t count;
    int width, height, frames;
  };
  static constexpr Row kRows[] = {{10, 311, 83, 13},   {30, 245, 105, 9},   {66, 186, 155, 13},
                                  {188, 184, 162, 19}, {520, 198, 154, 24}, {1314, 252, 176, 13},
                                  {3344, 316, 196, 13}};
  for (const Row& r : kRows) {
    if (r.count != count) continue;
    *width = r.width;
    *height = r.height;
    *frames = r.frames;
    return true;
  }
  return false;
}

// The count picks an offset from (330, 370) and the item may shift x further: 520 of item 95 stand
// at x = 330 - 6 + 40 = 364, y = 370 - 45 = 325.
POINT GiftCountImage::Position(uint32_t count, uint32_t item) {
  int dx = 40, dy = 45;
  switch (count) {
    case 10:
      dx = -55;
      dy = 10;
      break;
    case 30:
      dx = -20;
      dy = 10;
      break;
    case 66:
      dx = -10;
      dy = -45;
      break;
    case 188:
      dx = 5;
      dy = -50;
      break;
    case 520:
      dx = -6;
      dy = -45;
      break;
    case 1314:
      dx = -25;
      dy = -26;
      break;
    case 3344:
      dx = -50;
      dy = -26;
      break;
    default: break;
  }
  int itemDx = 0;
  switch (item) {
    case 23: itemDx = 90; break;
    case 43: itemDx = 100; break;
    case 95: itemDx = 40; break;
    case 97: itemDx = 180; break;
    default: break;
  }
  return POINT{330 + dx + itemDx, 370 + dy};
}

EffectBitmap GiftCountImage::RenderNumber(uint32_t count) {
  const std::string digits = std::to_string(count);
  EffectBitmap glyphs = EffectBitmap::Load(GetResImagePath(kGlyphsType));
  if (!glyphs) return EffectBitmap();
  std::unique_ptr<Gdiplus::Bitmap> strip(CreateBitmapFromHBITMAP(glyphs.get()));
  if (!strip) return EffectBitmap();
  // One cell more than there are digits, for the sign: 25 takes three cells, 69 pixels.
  const int width = static_cast<int>(digits.size() + 1) * kGlyphWidth;
  Gdiplus::Bitmap number(width, kGlyphHeight, Gdiplus::PixelFormat32bppARGB);
  {
    // The Graphics ends with this block, so it is finished with the bitmap before ReleaseHBITMAP
    // is called.
    Gdiplus::Graphics g(&number);
    auto cell = [&](int index, int x) {
      g.DrawImage(strip.get(), Gdiplus::Rect(x, 0, kGlyphWidth, kGlyphHeight), index * kGlyphWidth, 0,
                  kGlyphWidth, kGlyphHeight, Gdiplus::UnitPixel);
    };
    cell(0, 0);  // the multiplication sign
    for (size_t k = 0; k < digits.size(); ++k) {
      const int digit = digits[k] - '0';
      // In the strip the sign is cell 0, 1 to 9 follow and zero comes last: 105 draws cells 0, 1,
      // 10 and 5 at x 0, 23, 46 and 69.
      cell(digit == 0 ? 10 : digit, kGlyphWidth + kGlyphWidth * static_cast<int>(k));
    }
  }
  HBITMAP made = nullptr;
  if (number.ReleaseHBITMAP(&made) != Gdiplus::Ok) return EffectBitmap();
  return EffectBitmap(made);
}

void GiftCountImage::Prepare(uint32_t item, uint32_t count) {
  m_item = item;
  m_count = count;
  // Dropped before the erase below, which may free the entry it points to. It stays null on each
  // early return.
  m_current = nullptr;
  const bool none = HasNoCount(item);
  // An entry for the same count survives, so repeated gifts of one size load nothing.
  std::erase_if(m_images, [none, count](const auto& entry) { return none || entry.first != count; });
  if (none) return;
  const bool special = SpecialStrip(count, &m_width, &m_height, &m_frames);
  if (!special) {
    m_width = static_cast<int>(std::to_string(count).size() + 1) * kGlyphWidth;
    m_height = kGlyphHeight;
    m_frames = 1;
  }
  auto found = m_images.find(count);
  if (found == m_images.end()) {
    EffectBitmap image =
        special ? EffectBitmap::Load(GetResImagePath(kSpecialCountType, static_cast<uint16_t>(count)))
                : RenderNumber(count);
    if (!image) return;
    found = m_images.emplace(count, std::move(image)).first;
  }
  // Map nodes do not move, so the pointer holds until this entry is erased.
  m_current = &found->second;
}

void GiftCountImage::Draw(HDC dc, uint32_t tick) const {
  if (!m_current || m_frames <= 0) return;
  const POINT at = Position(m_count, m_item);
  // The strip repeats by tick: 520 has 24 frames, so tick 50 shows frame 2. A still image stays at
  // frame 0.
  m_current->DrawFrame(dc, at.x, at.y, m_width, m_height, tick % static_cast<uint32_t>(m_frames));
}

void GiftCountImage::Clear() {
  m_current = nullptr;
  m_images.clear();
}
