/*
 * Brings a rectangle of a pixmap to the screen by the cheapest route that works. Put tries the
 * lent segment, then its own copy segment from Attach, then PutPlain, and falls through whenever a
 * route declines. failed_ rules out the copy segment for the rest of the object's life, while
 * Release only drops it until the next put.
 */
#include "platform/display/x11/x_shm_image.h"

#include <X11/Xutil.h>

#include <cstring>

#include "platform/gfx/diagnostics.h"

namespace platform::display::x11 {

bool ShmImage::Attach(int width, int height) {
  if (own_ && ownWidth_ == width && ownHeight_ == height) return true;
  // A resize lets the old segment go before making the new one, so the two are not held together.
  own_.reset();
  if (failed_) return false;
  const int stride = width * 4;
  own_ = ShmSegment::Create(link_, static_cast<size_t>(stride) * static_cast<size_t>(height));
  if (!own_) {
    failed_ = true;
    gfx::Diagnose("the X server shares no memory with us; pixels go through the connection");
    return false;
  }
  ownWidth_ = width;
  ownHeight_ = height;
  ownStride_ = stride;
  return true;
}

void ShmImage::Put(Drawable target, GC gc, const gfx::Pixmap& pixels, int x0, int y0, int x1, int y1,
                   ShmSegment* lent) {
  pixels.Flush();
  // The lent segment serves only if the picture starts at its first byte and runs top-down,
  // because the put counts rows from there.
  if (lent && !pixels.bottomUp() && lent->Holds(pixels.bits(), pixels.byteSize()) &&
      lent->Put(target, gc, visual_, depth_, pixels.width(), pixels.height(), pixels.stride(), x0, y0, x1,
                y1))
    return;
  if (!Attach(pixels.width(), pixels.height())) {
    PutPlain(target, gc, pixels, x0, y0, x1, y1);
    return;
  }
  // The last put may still be reading the segment.
  own_->WaitIdle();
  const size_t bytes = static_cast<size_t>(x1 - x0) * 4;
  // Only the rectangle is copied; the rest of the segment may hold older pixels, which this put
  // does not send.
  for (int y = y0; y < y1; ++y)
    std::memcpy(
        own_->data() + static_cast<size_t>(y) * static_cast<size_t>(ownStride_) + static_cast<size_t>(x0) * 4,
        pixels.Row(y) + x0, bytes);
  if (!own_->Put(target, gc, visual_, depth_, ownWidth_, ownHeight_, ownStride_, x0, y0, x1, y1)) {
    own_.reset();
    failed_ = true;
    PutPlain(target, gc, pixels, x0, y0, x1, y1);
  }
}

void ShmImage::PutPlain(Drawable target, GC gc, const gfx::Pixmap& pixels, int x0, int y0, int x1, int y1) {
  // A header on the stack that borrows the pixmap's pixels, so there is nothing to free.
  // XInitImage checks it and fills in the functions XPutImage needs.
  XImage image{};
  image.width = pixels.width();
  image.height = pixels.height();
  image.format = ZPixmap;
  image.data = reinterpret_cast<char*>(const_cast<uint32_t*>(pixels.Row(0)));
  image.byte_order = LSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = LSBFirst;
  image.bitmap_pad = 32;
  image.depth = depth_;
  image.bytes_per_line = pixels.stride();
  image.bits_per_pixel = 32;
  image.red_mask = 0xFF0000;
  image.green_mask = 0x00FF00;
  image.blue_mask = 0x0000FF;
  if (!XInitImage(&image)) return;
  XPutImage(dpy_, target, gc, &image, x0, y0, x0, y0, static_cast<unsigned>(x1 - x0),
            static_cast<unsigned>(y1 - y0));
}

}  // namespace platform::display::x11
