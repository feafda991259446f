#include "platform/display/x11/x_window_mover.h"

#include <X11/Xatom.h>

namespace platform::display::x11 {

namespace {

constexpr long kMove = 8;             // _NET_WM_MOVERESIZE_MOVE
constexpr long kCancel = 11;          // _NET_WM_MOVERESIZE_CANCEL
constexpr long kFromApplication = 1;  // source indication

}  // namespace

WindowMover::WindowMover(const Connection& c) : c_(c) {
  char* names[] = {const_cast<char*>("_NET_WM_MOVERESIZE"), const_cast<char*>("_NET_SUPPORTED")};
  Atom atoms[2] = {};
  XInternAtoms(c_.dpy(), names, 2, False, atoms);
  moveResize_ = atoms[0];
  supported_ = atoms[1];
}

// Asked at each move: a window manager may start or go while the program runs.
bool WindowMover::Offered() {
  Atom type;
  int format;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  bool offered = false;
  if (XGetWindowProperty(c_.dpy(), c_.root(), supported_, 0, 4096, False, XA_ATOM, &type, &format, &n, &after,
                         &data) == Success &&
      data && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < n && !offered; ++i) offered = atoms[i] == moveResize_;
  }
  if (data) XFree(data);
  c_.WakeIfQueued();
  return offered && c_.WindowManagerRunning();
}

bool WindowMover::Begin(Window w, int rootX, int rootY, unsigned button) {
  if (!w || !Offered()) return false;
  // The manager grabs the pointer for the move; the press's own grab would refuse it.
  XUngrabPointer(c_.dpy(), CurrentTime);
  c_.SendToRoot(w, moveResize_, {rootX, rootY, kMove, static_cast<long>(button), kFromApplication});
  return true;
}

void WindowMover::Cancel(Window w) {
  if (w) c_.SendToRoot(w, moveResize_, {0, 0, kCancel, 0, kFromApplication});
}

}  // namespace platform::display::x11
