// The animated background behind a gift, one of six levels chosen by the count sent. Only the
// current level's strip is held: it is loaded when a gift of another level starts.
#pragma once

#include <cstdint>

#include "orvanta/gifts/effects/EffectBitmap.h"

struct GiftTier {
  int level = 0;  // 0-5: image effect_bg_level<level + 1>
  int width = 0, height = 0, frames = 0;
};

class GiftTierBackground {
 public:
  static GiftTier TierFor(uint32_t count);

  // Takes the level of `count`, loading its strip when its slot is empty; other levels' strips go.
  void Set(uint32_t count);
  // Frame tick mod frames at (380, 340); nothing without the strip.
  void Draw(HDC dc, uint32_t tick) const;
  void Clear();

  const GiftTier& Tier() const { return m_tier; }
  bool HasStrip(int level) const { return level >= 0 && level < 6 && m_slots[level]; }

 private:
  EffectBitmap m_slots[6];
  GiftTier m_tier;
};
