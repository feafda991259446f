// openbox started for one display test, as a user's desktop runs a window manager. It goes when
// the object goes.
#pragma once

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// clang-format off
// After gtest: Xlib defines None, Bool and Status as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on

#include "testing/child_process.h"
#include "testing/eventually.h"
#include "testing/root_property.h"

namespace display_test {

class WindowManager {
 public:
  static bool Installed() { return std::system("command -v openbox > /dev/null 2>&1") == 0; }

  // Starts openbox on DISPLAY and waits until it manages the screen: it names itself on the root and
  // frames a window mapped then (one mapped while it starts up may go unanswered, so the map is asked
  // again). `pump` runs while waiting, for a test whose own windows need their messages handled.
  bool Start(Display* dpy, const std::function<void()>& pump = {}) {
    process_ =
        std::make_unique<test_child::ChildProcess>(std::vector<std::string>{"openbox", "--sm-disable"});
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    const bool named = test_child::Eventually([&] {
      if (pump) pump();
      return RootProperty(dpy, check, XA_WINDOW).size() == 1;
    });
    if (!named) return false;
    const Window probe = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
    const bool framing = MapFramed(dpy, probe, pump);
    XDestroyWindow(dpy, probe);
    XSync(dpy, False);
    return framing;
  }

  // Maps `w` until the manager frames it (reparents it into a frame of its own).
  static bool MapFramed(Display* dpy, Window w, const std::function<void()>& pump = {}) {
    return test_child::Eventually([&] {
      if (pump) pump();
      XMapWindow(dpy, w);
      XSync(dpy, False);
      Window root = 0, parent = 0, *children = nullptr;
      unsigned n = 0;
      XQueryTree(dpy, w, &root, &parent, &children, &n);
      if (children) XFree(children);
      return parent != root;
    });
  }

 private:
  std::unique_ptr<test_child::ChildProcess> process_;
};

}  // namespace display_test
