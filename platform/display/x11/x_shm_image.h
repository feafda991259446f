// Puts a window's pixels on screen: through a shared-memory segment where the server offers one
// (MIT-SHM), else through the connection. One per X window; the segment follows the window's size.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include "platform/gfx/pixmap.h"

namespace platform::display::x11 {

class ShmImage {
 public:
  ShmImage(Display* dpy, Visual* visual, int depth) : dpy_(dpy), visual_(visual), depth_(depth) {}
  ~ShmImage() { Release(); }
  ShmImage(const ShmImage&) = delete;
  ShmImage& operator=(const ShmImage&) = delete;

  // Copies [x0, x1) x [y0, y1) of `pixels` to the same place of `target`.
  void Put(Drawable target, GC gc, const gfx::Pixmap& pixels, int x0, int y0, int x1, int y1);
  // Whether the last put went through shared memory.
  bool shared() const { return attached_; }

 private:
  bool Attach(int width, int height);
  void Release();
  void PutPlain(Drawable target, GC gc, const gfx::Pixmap& pixels, int x0, int y0, int x1, int y1);

  Display* const dpy_;
  Visual* const visual_;
  const int depth_;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool created_ = false;   // segment_.shmid names a segment not yet marked for removal
  bool attached_ = false;  // the server has attached the segment
  bool failed_ = false;    // the server shares no memory: plain puts from then on
  bool pending_ = false;   // the server may still be reading the segment
};

}  // namespace platform::display::x11
