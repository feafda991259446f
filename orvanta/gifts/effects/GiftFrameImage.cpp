/*
 * Loads a gift's frame strip and steps through it. Load selects the strip and rewinds, Advance
 * moves m_frame once a tick, and Strip and Frame tell the painter what to cut out.
 */
#include "orvanta/gifts/effects/GiftFrameImage.h"

#include "orvanta/app/core/RandomSource.h"
#include "orvanta/app/res/ResImagePath.h"

namespace {
constexpr int kStripType = 104;
constexpr int kSpecialStripType = 105;
constexpr int kVariantType = 127;  // item 120's three variants
}  // namespace

bool GiftFrameImage::Load(uint32_t item, uint32_t count) {
  m_frame = 0;
  m_current = nullptr;
  m_item = item;
  // m_current stays null here, which makes Strip fall through to m_special.
  if (item == 88 && count >= 1314) {
    m_strips.clear();
    if (!m_special) m_special = EffectBitmap::Load(GetResImagePath(kSpecialStripType, 88));
    return static_cast<bool>(m_special);
  }
  m_special.Reset();
  std::erase_if(m_strips, [item](const auto& entry) { return entry.first != item; });
  auto found = m_strips.find(item);
  if (found == m_strips.end()) {
    EffectBitmap strip;
    if (item == 37 || item == 48 || item == 81)
      strip = EffectBitmap::Load(GetResImagePath(kSpecialStripType, static_cast<uint16_t>(item)));
    else if (item == 120)
      strip = EffectBitmap::Load(GetResImagePath(kVariantType, static_cast<uint16_t>(RandomBetween(1, 3))));
    else
      strip = EffectBitmap::Load(GetResImagePath(kStripType, static_cast<uint16_t>(item)));
    if (!strip) return false;
    found = m_strips.emplace(item, std::move(strip)).first;
  }
  m_current = &found->second;
  return true;
}

// Frames count from 0, b and e from 1. With m = 10, b = 3, e = 6 and n = 20, r is 4: frames 2 to 5
// repeat until tick 16 forces frame 5, then ticks 17 to 20 show 6 to 9, ending on the last frame.
uint32_t GiftFrameImage::NextFrame(uint32_t f, uint32_t t, uint32_t n, uint32_t m, uint32_t b, uint32_t e) {
  ++f;
  if (n <= m) return f;
  if (b != 0 && e != 0 && e <= m) {
    const uint32_t r = m - e;  // frames after the loop, played out with the last ticks
    if (f > e - 1 && t < n - r) return b - 1;
    if (t == n - r) return e - 1;
    return f;
  }
  // Without a usable loop end the strip wraps to the loop's begin, or to frame 0 if there is none.
  if (f > m - 1) return b != 0 ? b - 1 : 0;
  return f;
}

void GiftFrameImage::Advance(uint32_t tick, uint32_t playcount, const GiftSceneGeometry& g) {
  m_frame = NextFrame(m_frame, tick, playcount, g.PicNum, g.cicleBegin, g.cicleEnd);
}

HBITMAP GiftFrameImage::Strip() const {
  if (m_current && *m_current) return m_current->get();
  return m_special.get();
}

void GiftFrameImage::Clear() {
  m_current = nullptr;
  m_special.Reset();
  m_strips.clear();
}
