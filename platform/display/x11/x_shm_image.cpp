#include "platform/display/x11/x_shm_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <cstring>

#include "platform/gfx/diagnostics.h"

namespace platform::display::x11 {

namespace {

std::atomic<bool> g_attachRefused{false};

int OnAttachError(Display*, XErrorEvent*) {
  g_attachRefused = true;
  return 0;
}

}  // namespace

bool ShmImage::Attach(int width, int height) {
  if (attached_ && image_->width == width && image_->height == height) return true;
  Release();
  if (failed_) return false;
  failed_ = true;  // until the segment is attached
  int major = 0, minor = 0;
  Bool pixmaps = False;
  if (!XShmQueryVersion(dpy_, &major, &minor, &pixmaps)) return false;
  image_ = XShmCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &segment_,
                           static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!image_ || image_->bits_per_pixel != 32) {
    Release();
    return false;
  }
  segment_.shmid =
      shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * static_cast<size_t>(height),
             IPC_CREAT | 0600);
  created_ = segment_.shmid >= 0;
  if (!created_) {
    Release();
    return false;
  }
  void* at = shmat(segment_.shmid, nullptr, 0);
  if (at == reinterpret_cast<void*>(-1)) {
    Release();
    return false;
  }
  segment_.shmaddr = image_->data = static_cast<char*>(at);
  segment_.readOnly = True;  // the server only reads it
  // A server on another machine cannot attach: it answers with an error, caught here.
  XSync(dpy_, False);
  g_attachRefused = false;
  const XErrorHandler previous = XSetErrorHandler(OnAttachError);
  XShmAttach(dpy_, &segment_);
  XSync(dpy_, False);
  XSetErrorHandler(previous);
  attached_ = !g_attachRefused;
  shmctl(segment_.shmid, IPC_RMID, nullptr);  // gone with the last detach, even after a crash
  created_ = false;
  if (!attached_) {
    Release();
    gfx::Diagnose("the X server shares no memory with us; pixels go through the connection");
    return false;
  }
  failed_ = false;
  return true;
}

void ShmImage::Release() {
  if (attached_) {
    XShmDetach(dpy_, &segment_);
    XSync(dpy_, False);
  }
  if (segment_.shmaddr) shmdt(segment_.shmaddr);
  if (created_) shmctl(segment_.shmid, IPC_RMID, nullptr);
  if (image_) {
    image_->data = nullptr;
    XDestroyImage(image_);
  }
  image_ = nullptr;
  segment_ = XShmSegmentInfo{};
  attached_ = created_ = pending_ = false;
}

void ShmImage::Put(Drawable target, GC gc, const gfx::Pixmap& pixels, int x0, int y0, int x1, int y1) {
  pixels.Flush();
  if (!Attach(pixels.width(), pixels.height())) {
    PutPlain(target, gc, pixels, x0, y0, x1, y1);
    return;
  }
  // The last put may still be reading the segment.
  if (pending_) XSync(dpy_, False);
  const size_t bytes = static_cast<size_t>(x1 - x0) * 4;
  for (int y = y0; y < y1; ++y)
    std::memcpy(image_->data + static_cast<size_t>(y) * static_cast<size_t>(image_->bytes_per_line) +
                    static_cast<size_t>(x0) * 4,
                pixels.Row(y) + x0, bytes);
  XShmPutImage(dpy_, target, gc, image_, x0, y0, x0, y0, static_cast<unsigned>(x1 - x0),
               static_cast<unsigned>(y1 - y0), False);
  pending_ = true;
}

void ShmImage::PutPlain(Drawable target, GC gc, const gfx::Pixmap& pixels, int x0, int y0, int x1, int y1) {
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
