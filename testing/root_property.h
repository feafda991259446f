// A property of the X root window as a list of 32-bit items (windows, atoms): how the desktop's
// services (a window manager, an input method server) say they are up.
#pragma once

#include <vector>

// clang-format off
// After gtest: Xlib defines None, Bool and Status as macros.
#include <X11/Xlib.h>
// clang-format on

namespace display_test {

inline std::vector<unsigned long> RootProperty(Display* dpy, Atom property, Atom type) {
  Atom actual = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), property, 0, 1024, False, type, &actual, &format, &n,
                         &after, &data) == Success &&
      data && format == 32 && actual == type) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);  // Xlib hands 32-bit items as longs
    items.assign(values, values + n);
  }
  if (data) XFree(data);
  return items;
}

}  // namespace display_test
