// The star strip over a gift that won a lucky prize.
#pragma once

#include <cstdint>

#include "orvanta/gifts/effects/EffectBitmap.h"

class GiftLuckStar {
 public:
  // Keeps the gift's luck and item; the strip is loaded only for a gift that shows it and let go
  // of when a gift that does not follows.
  void Set(uint32_t item, uint32_t getlucky);
  // Frame tick mod 15 at (350, 220), only for a lucky gift other than items 94 and 37.
  void Draw(HDC dc, uint32_t tick) const;
  bool Shows() const { return m_getlucky != 0 && m_item != 94 && m_item != 37; }
  void Clear() { m_strip.Reset(); }
  bool Loaded() const { return static_cast<bool>(m_strip); }

 private:
  EffectBitmap m_strip;
  uint32_t m_getlucky = 0;
  uint32_t m_item = 0;
};
