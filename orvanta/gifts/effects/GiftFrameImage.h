// The gift's own frame strip: loaded per item (only the current item's is held), advanced one frame
// a tick, looping over the item's loop range or wrapping, so the strip fills the effect's length.
#pragma once

#include <cstdint>
#include <map>

#include "orvanta/gifts/effects/EffectBitmap.h"
#include "orvanta/gifts/effects/GiftEffectInfo.h"

class GiftFrameImage {
 public:
  // The strip of `item` for `count`; false when there is none. Resets the frame to 0.
  bool Load(uint32_t item, uint32_t count);
  // One tick: the next frame for tick `tick` of an effect lasting `playcount` ticks.
  void Advance(uint32_t tick, uint32_t playcount, const GiftSceneGeometry& geometry);
  // The frame after `frame` at tick t of n for a strip of m frames looping over [b, e] (1-based).
  static uint32_t NextFrame(uint32_t frame, uint32_t t, uint32_t n, uint32_t m, uint32_t b, uint32_t e);
  // The strip to draw: the item's, else the special one; null when neither is loaded.
  HBITMAP Strip() const;
  uint32_t Frame() const { return m_frame; }
  uint32_t Item() const { return m_item; }
  size_t Held() const { return m_strips.size() + (m_special ? 1 : 0); }
  void Clear();

 private:
  const EffectBitmap* m_current = nullptr;
  EffectBitmap m_special;
  uint32_t m_item = 0;
  uint32_t m_frame = 0;
  std::map<uint32_t, EffectBitmap> m_strips;
};
