// A 32-bit top-down DIB section selected into a memory device context: what the library paints
// pop-ups and renders into before they go anywhere, and what free-draw handlers draw on there.
// Other forms, layered ones too, paint straight on their window's store.
#pragma once

#include <algorithm>

#include "platform/skin/skl_image.h"
#include "platform/win/types.h"

namespace skl {

class BackBuffer {
 public:
  BackBuffer() = default;
  ~BackBuffer();
  BackBuffer(const BackBuffer&) = delete;
  BackBuffer& operator=(const BackBuffer&) = delete;

  // Makes the buffer `width` x `height` (kept when it already is); false when it cannot.
  bool Ensure(int width, int height);
  // Keeps a buffer that is already at least that large (windows of several sizes share one).
  bool EnsureAtLeast(int width, int height) {
    return width <= width_ && height <= height_ && dc_
               ? true
               : Ensure(std::max(width, width_), std::max(height, height_));
  }
  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  const PixmapPtr& pixmap() const { return pixmap_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void Release();
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  PixmapPtr pixmap_;
  int width_ = 0, height_ = 0;
};

}  // namespace skl
