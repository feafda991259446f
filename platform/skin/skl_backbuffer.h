// A 32-bit top-down DIB section selected into a memory device context: what the library paints
// forms and pop-ups into before they go to a window, and what free-draw handlers draw on.
#pragma once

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
