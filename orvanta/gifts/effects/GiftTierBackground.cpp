/*
 * Turns a gift count into a strip size and frame count, and drops the other levels' strips on each
 * change. Set has to come before Draw, which paints nothing until a level is taken; Clear frees
 * the strips but keeps the level, so a later Set loads its strip again.
 */
#include "orvanta/gifts/effects/GiftTierBackground.h"

#include <string>

GiftTier GiftTierBackground::TierFor(uint32_t count) {
  if (count < 30) return {0, 242, 182, 8};
  if (count < 66) return {1, 305, 207, 10};
  if (count < 188) return {2, 162, 152, 8};
  if (count < 520) return {3, 218, 165, 14};
  if (count < 1314) return {4, 245, 184, 9};
  return {5, 230, 171, 7};
}

void GiftTierBackground::Set(uint32_t count) {
  // A count of 66 gives level 2 and so effect_bg_level3.png.
  m_tier = TierFor(count);
  for (int level = 0; level < 6; ++level)
    if (level != m_tier.level) m_slots[level].Reset();
  EffectBitmap& slot = m_slots[m_tier.level];
  if (!slot)
    slot = EffectBitmap::Load("publicscene\\scene_effect\\other_effect\\effect_bg_level" +
                              std::to_string(m_tier.level + 1) + ".png");
}

void GiftTierBackground::Draw(HDC dc, uint32_t tick) const {
  // Before the first Set the tier has 0 frames, and the modulo below would divide by zero.
  if (m_tier.frames <= 0) return;
  m_slots[m_tier.level].DrawFrame(dc, 380, 340, m_tier.width, m_tier.height,
                                  tick % static_cast<uint32_t>(m_tier.frames));
}

void GiftTierBackground::Clear() {
  for (EffectBitmap& slot : m_slots) slot.Reset();
}
