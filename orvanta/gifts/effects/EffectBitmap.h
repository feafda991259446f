// One bitmap of an effect, owned: loaded from the resource store at its natural size, or taken
// over from whoever made it; deleted when replaced or when the holder goes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/gdi.h"

class EffectBitmap {
 public:
  EffectBitmap() = default;
  explicit EffectBitmap(HBITMAP bitmap) : m_bitmap(bitmap) {}
  ~EffectBitmap() { Reset(); }
  EffectBitmap(EffectBitmap&& other) noexcept : m_bitmap(other.Release()) {}
  EffectBitmap& operator=(EffectBitmap&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  EffectBitmap(const EffectBitmap&) = delete;
  EffectBitmap& operator=(const EffectBitmap&) = delete;

  // The picture `path` of the resource store; empty when the store or the picture is missing.
  static EffectBitmap Load(const std::string& path);

  HBITMAP get() const { return m_bitmap; }
  explicit operator bool() const { return m_bitmap != nullptr; }
  void Reset(HBITMAP bitmap = nullptr);
  HBITMAP Release() {
    HBITMAP b = m_bitmap;
    m_bitmap = nullptr;
    return b;
  }
  // Natural size; 0 x 0 when empty.
  SIZE Size() const;
  // Draws frame `frame` of a horizontal strip of `width` x `height` cells at (x, y), unscaled.
  void DrawFrame(HDC dc, int x, int y, int width, int height, uint32_t frame) const {
    DrawStripFrame(dc, m_bitmap, x, y, width, height, frame);
  }
  static void DrawStripFrame(HDC dc, HBITMAP strip, int x, int y, int width, int height, uint32_t frame);

 private:
  HBITMAP m_bitmap = nullptr;
};
