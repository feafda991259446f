/*
 * Set loads or frees the star strip by the same Shows test that Draw uses, so a gift without the
 * star holds no picture.
 */
#include "orvanta/gifts/effects/GiftLuckStar.h"

void GiftLuckStar::Set(uint32_t item, uint32_t getlucky) {
  m_item = item;
  m_getlucky = getlucky;
  if (!Shows())
    m_strip.Reset();  // a 4440 x 218 strip nobody draws
  else if (!m_strip)
    m_strip = EffectBitmap::Load("publicscene\\scene_effect\\other_effect\\luck_star.png");
}

void GiftLuckStar::Draw(HDC dc, uint32_t tick) const {
  if (Shows()) m_strip.DrawFrame(dc, 350, 220, 296, 218, tick % 15);
}
