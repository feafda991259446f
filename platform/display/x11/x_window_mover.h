// Moving a window by its title bar under a window manager: the manager that offers it moves the
// window itself (_NET_WM_MOVERESIZE), keeping it to its frames, edges and work area as the desktop
// expects. Without one the caller moves the window after the pointer.
#pragma once

#include <X11/Xlib.h>

#include "platform/display/x11/x_connection.h"

namespace platform::display::x11 {

class WindowMover {
 public:
  explicit WindowMover(const Connection& c);
  WindowMover(const WindowMover&) = delete;
  WindowMover& operator=(const WindowMover&) = delete;

  // Hands the move of `w`, pressed with `button` at a root position, to the window manager; false
  // when no manager offers moves.
  bool Begin(Window w, int rootX, int rootY, unsigned button);
  // Calls off the move of `w`: the button went up before the manager took the pointer.
  void Cancel(Window w);

 private:
  bool Offered();

  const Connection& c_;
  Atom moveResize_ = 0;
  Atom supported_ = 0;
};

}  // namespace platform::display::x11
