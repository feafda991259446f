// Puts a window's pixels on screen: straight from the shared-memory segment they lie in when the
// display lent the window's backing store; else copied into a segment of the window's size where
// the server offers one (MIT-SHM); else through the connection. One per X window.
#pragma once

#include <X11/Xlib.h>

#include <memory>

#include "platform/display/x11/x_shm_segment.h"
#include "platform/gfx/pixmap.h"

namespace platform::display::x11 {

class ShmImage {
 public:
  ShmImage(std::shared_ptr<ShmLink> link, Display* dpy, Visual* visual, int depth)
      : link_(std::move(link)), dpy_(dpy), visual_(visual), depth_(depth) {}
  ShmImage(const ShmImage&) = delete;
  ShmImage& operator=(const ShmImage&) = delete;

  // Copies [x0, x1) x [y0, y1) of `pixels` to the same place of `target`. `lent`, when given, is
  // the segment the window's backing store was lent; pixels that lie in it are put from there.
  void Put(Drawable target, GC gc, const gfx::Pixmap& pixels, int x0, int y0, int x1, int y1,
           ShmSegment* lent = nullptr);
  // Lets go of the copy segment (the window was hidden); the next put makes it again if needed.
  void Release() { own_.reset(); }

 private:
  bool Attach(int width, int height);
  void PutPlain(Drawable target, GC gc, const gfx::Pixmap& pixels, int x0, int y0, int x1, int y1);

  const std::shared_ptr<ShmLink> link_;
  Display* const dpy_;
  Visual* const visual_;
  const int depth_;
  std::shared_ptr<ShmSegment> own_;  // what pixels in ordinary memory are copied into
  int ownWidth_ = 0, ownHeight_ = 0, ownStride_ = 0;
  bool failed_ = false;  // the server shares no memory: plain puts from then on
};

}  // namespace platform::display::x11
