// The count under a gift: an animated strip for the seven round counts, otherwise a still image of
// "×" and the digits made from the glyph strip. Only the current count's image is held.
#pragma once

#include <cstdint>
#include <map>

#include "orvanta/gifts/effects/EffectBitmap.h"

class GiftCountImage {
 public:
  // Items whose effect shows no count.
  static bool HasNoCount(uint32_t item);
  // Frame size and count of the special strip of `count`; false for other counts.
  static bool SpecialStrip(uint32_t count, int* width, int* height, int* frames);
  // Where the count stands for this count and item.
  static POINT Position(uint32_t count, uint32_t item);
  // A still image of "×" and the digits of `count` from the glyph strip (23 x 34 cells).
  static EffectBitmap RenderNumber(uint32_t count);

  void Prepare(uint32_t item, uint32_t count);
  void Draw(HDC dc, uint32_t tick) const;
  void Clear();

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int Frames() const { return m_frames; }
  size_t Cached() const { return m_images.size(); }
  bool HasImage() const { return m_current != nullptr; }

 private:
  std::map<uint32_t, EffectBitmap> m_images;
  const EffectBitmap* m_current = nullptr;
  uint32_t m_item = 0, m_count = 0;
  int m_width = 0, m_height = 0, m_frames = 0;
};
