// A 32-bit top-down DIB selected into a memory context, with pixel access, for drawing tests.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/gfx/gdi.h"

namespace gfx_test {

// Premultiplied ARGB of a pixel, as stored.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

class Surface {
 public:
  Surface(int width, int height, uint32_t fill = 0) : w_(width), h_(height) {
    BITMAPINFO info{};
    // The negative height stores the rows top-down, so the first pixel in memory is the top left
    // one. At 32 bits a pixel a row needs no padding, which lets At use y * w_ + x.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<uint32_t*>(bits);
    dc_ = CreateCompatibleDC(nullptr);
    // The object selected before is kept because the destructor must put it back: a bitmap still
    // selected into a context cannot be deleted properly.
    old_ = SelectObject(dc_, bitmap_);
    Fill(fill);
  }
  ~Surface() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  // A copy would hold the same handles, and both destructors would delete them.
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  int width() const { return w_; }
  int height() const { return h_; }
  uint32_t* bits() const { return bits_; }
  uint32_t At(int x, int y) const { return bits_[y * w_ + x]; }
  void Fill(uint32_t argb) {
    for (int i = 0; i < w_ * h_; ++i) bits_[i] = argb;
  }
  // The bounding box of pixels that differ from `background`; empty when none do.
  RECT InkBox(uint32_t background) const {
    // The box starts inside out, so the first differing pixel sets all four sides. Right and
    // bottom are exclusive: a lone pixel at (3, 5) gives {3, 5, 4, 6}. Without any, {w_, h_, 0, 0}
    // remains.
    RECT box{w_, h_, 0, 0};
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (At(x, y) != background) {
          box.left = x < box.left ? x : box.left;
          box.top = y < box.top ? y : box.top;
          box.right = x + 1 > box.right ? x + 1 : box.right;
          box.bottom = y + 1 > box.bottom ? y + 1 : box.bottom;
        }
    return box;
  }

 private:
  int w_, h_;
  HBITMAP bitmap_ = nullptr;
  uint32_t* bits_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// Compares the four bytes separately, alpha included, so a carry between channels cannot hide a
// difference. With tolerance 1, 0xFF102030 is near 0xFF112030 but not 0xFF122030.
inline bool Near(uint32_t a, uint32_t b, int tolerance = 1) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int da = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (da > tolerance || da < -tolerance) return false;
  }
  return true;
}

}  // namespace gfx_test
