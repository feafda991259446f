/*
 * Builds a memory device context with a 32-bit bitmap selected into it and a pixmap on that
 * bitmap. A new size replaces all three, and a failed build leaves the buffer empty.
 */
#include "platform/skin/skl_backbuffer.h"

#include "platform/gfx/gdi.h"

namespace skl {

BackBuffer::~BackBuffer() {
  Release();
}

void BackBuffer::Release() {
  if (dc_) {
    // GDI does not delete a bitmap still selected into a context, so the earlier one goes back in
    // first.
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  if (bitmap_) DeleteObject(bitmap_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  previous_ = nullptr;
  pixmap_.reset();
  width_ = height_ = 0;
}

bool BackBuffer::Ensure(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  if (dc_ && width == width_ && height == height_) return true;
  Release();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes row 0 the top one.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  dc_ = CreateCompatibleDC(nullptr);
  if (!bitmap_ || !dc_) {
    Release();
    return false;
  }
  previous_ = SelectObject(dc_, bitmap_);
  pixmap_ = PixmapOfBitmap(bitmap_);
  width_ = width;
  height_ = height;
  return pixmap_ != nullptr;
}

}  // namespace skl
