// X input as Win32 window messages: the pointer to the window under it (or holding the capture)
// in client coordinates, with WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEACTIVATE, double clicks, the
// wheel, dragging by a caption the window reports, and leave tracking; keys to the focus window
// as WM_KEYDOWN / WM_SYSKEYDOWN with virtual-key codes, their characters (through the input method
// when there is one) kept for TranslateMessage, and the input method's own text as WM_CHAR.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <set>
#include <string>

#include "platform/win/types.h"

namespace platform::display::x11 {

class InputRouter {
 public:
  void Button(const XButtonEvent& e, HWND top);
  void Motion(const XMotionEvent& e, HWND top);
  void Leave(const XCrossingEvent& e, HWND top);
  void Key(XKeyEvent& e, HWND top, XIC ic);
  void TrackLeave(HWND hwnd) { tracked_ = hwnd; }
  // A drag from a window's title bar is offered here first (the window manager moves the window);
  // when it is declined, the window follows the pointer until the button is released. A move the
  // manager took up too late to see the button's release is cancelled.
  struct CaptionMover {
    std::function<bool(HWND top, POINT pressedAt, unsigned button)> begin;
    std::function<void(HWND top)> cancel;
  };
  void SetCaptionMover(CaptionMover mover) { mover_ = std::move(mover); }
  void Forget(HWND hwnd);

 private:
  struct Click {
    HWND hwnd = nullptr;
    unsigned button = 0;
    Time time = 0;
    POINT at{0, 0};
    bool wasDouble = false;
  };
  struct Drag {
    HWND top = nullptr;
    POINT offset{0, 0};
  };
  // A press on a title bar, not yet a move: a plain click moves nothing.
  struct CaptionPress {
    HWND top = nullptr;
    POINT at{0, 0};
    unsigned button = 0;
  };

  // The window that takes pointer input at a screen point of `top`; null when `top` is disabled.
  HWND Target(HWND top, POINT screen) const;
  // Hit test and cursor; returns the hit-test code.
  LRESULT HitTestAndCursor(HWND target, POINT screen, UINT mouseMessage) const;
  void PostMouse(HWND target, UINT msg, WPARAM keys, POINT screen) const;
  void EndLeaveTracking(HWND unlessThis);
  // The pointer moved past the drag threshold from a title-bar press: the move starts.
  void StartCaptionMove();
  // The characters a key press types, through the input context when there is one.
  static std::u16string TextOf(XKeyEvent& e, XIC ic);

  Click lastClick_;
  Drag drag_;
  CaptionPress captionPress_;
  HWND managerMoving_ = nullptr;  // handed to the window manager, the button still down for us
  std::set<unsigned> keysDown_;
  HWND tracked_ = nullptr;
  CaptionMover mover_;
};

}  // namespace platform::display::x11
