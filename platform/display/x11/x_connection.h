// The connection to the X server: the display, the atoms we use, the visual for per-pixel alpha,
// whether a window manager and a compositor run, and waking the message loop for events that are
// already read.
#pragma once

#include <X11/Xlib.h>

#include <array>
#include <memory>

#include "platform/display/display.h"

namespace platform::display::x11 {

struct Atoms {
  Atom wmProtocols, wmDeleteWindow, wmTakeFocus, wmState, netWmName, utf8String, netWmState, netWmStateAbove,
      netWmStateSkipTaskbar, netWmStateSkipPager, motifWmHints, netWmWindowType, netWmWindowTypeNormal,
      netWmWindowTypeDialog, netWmWindowTypeUtility, netWmWindowTypePopupMenu, netWmWindowTypeDropdownMenu,
      netWmWindowTypeTooltip, netWmWindowTypeNotification, netWmPid, netWmIcon, netActiveWindow,
      netWmUserTime, netSupportingWmCheck, clipboard, targets, text, incr, selectionProperty;
};

class Connection {
 public:
  static std::unique_ptr<Connection> Open(const ProgramNames& names);
  struct Key {
   private:
    Key() = default;
    friend class Connection;
  };
  explicit Connection(Key) {}
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* dpy() const { return dpy_; }
  int screen() const { return screen_; }
  Window root() const { return root_; }
  const Atoms& atoms() const { return atoms_; }
  // What the program's windows are called in WM_CLASS.
  const ProgramNames& names() const { return names_; }

  // The 32-bit visual with alpha, when the server has one (layered windows use it).
  bool hasArgb() const { return argbVisual_ != nullptr; }
  Visual* argbVisual() const { return argbVisual_; }
  Colormap argbColormap() const { return argbColormap_; }

  bool WindowManagerRunning() const;
  // The current desktop's _NET_WORKAREA; empty where no window manager offers one.
  RECT WorkArea() const;
  bool CompositorRunning() const;
  // A request about window `w` to the window manager: a 32-bit client message sent to the root.
  void SendToRoot(Window w, Atom type, const std::array<long, 5>& data) const;

  int fd() const { return ConnectionNumber(dpy_); }
  // Xlib reads events ahead into its own queue, where poll cannot see them: after calls that read
  // from the server the loop is woken through this descriptor.
  int wakeFd() const { return wakeFd_; }
  void WakeIfQueued() const;
  void DrainWake() const;

 private:
  Display* dpy_ = nullptr;
  int screen_ = 0;
  Window root_ = 0;
  Atoms atoms_{};
  ProgramNames names_;
  Visual* argbVisual_ = nullptr;
  Colormap argbColormap_ = 0;
  int wakeFd_ = -1;
};

}  // namespace platform::display::x11
