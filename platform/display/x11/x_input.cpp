/*
 * Routes X pointer and key events to windows as messages. Motion and Button let Target pick the
 * window, ask it for a hit test and cursor, then post in client coordinates. A left press on a
 * caption is held in captionPress_; once the pointer has moved far enough, StartCaptionMove hands
 * it to the window manager (managerMoving_) or lets the window follow the pointer (drag_), and a
 * release ends either. Key posts key messages with their text. The state between events is kept as
 * bare window handles, so Forget has to run when a window goes away.
 */
#include "platform/display/x11/x_input.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <string>

#include "platform/display/key_state.h"
#include "platform/display/x11/keymap.h"
#include "platform/gfx/icons.h"
#include "platform/gfx/window_surface.h"
#include "platform/win/key_translations.h"
#include "platform/win/window.h"
#include "platform/win/window_registry.h"
#include "platform/win/wstr.h"

namespace platform::display::x11 {

namespace {

// Answers to WM_MOUSEACTIVATE: the two "eat" forms drop the click, the two "no activate" forms
// leave the active window as it is.
constexpr LRESULT MA_ACTIVATEANDEAT = 2;
constexpr LRESULT MA_NOACTIVATE = 3;
constexpr LRESULT MA_NOACTIVATEANDEAT = 4;
constexpr UINT kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;
constexpr int kDragThreshold = 4;  // pixels the pointer moves before a press becomes a drag
constexpr short kWheelDelta = 120;
constexpr UINT VK_F10 = 0x79;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;

// X numbers the middle button 2 and the right one 3. The state is that from just before the event,
// so a button's own press is not in it yet.
WPARAM KeysOf(unsigned state) {
  WPARAM keys = 0;
  if (state & Button1Mask) keys |= MK_LBUTTON;
  if (state & Button2Mask) keys |= MK_MBUTTON;
  if (state & Button3Mask) keys |= MK_RBUTTON;
  if (state & ShiftMask) keys |= MK_SHIFT;
  if (state & ControlMask) keys |= MK_CONTROL;
  return keys;
}

WPARAM ButtonKey(unsigned button) {
  return button == 1 ? MK_LBUTTON : button == 2 ? MK_MBUTTON : MK_RBUTTON;
}

// Right and bottom edges are outside, so a point on the border of two adjoining windows belongs to
// one of them only.
bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The window's class decides; without CS_DBLCLKS a quick second press stays an ordinary
// button-down.
bool WantsDoubleClicks(HWND hwnd) {
  WCHAR name[256];
  WNDCLASSEXW wc{};
  return GetClassNameW(hwnd, name, 256) && GetClassInfoExW(nullptr, name, &wc) && (wc.style & CS_DBLCLKS);
}

HCURSOR ClassCursor(HWND hwnd) {
  WCHAR name[256];
  WNDCLASSEXW wc{};
  if (GetClassNameW(hwnd, name, 256) && GetClassInfoExW(nullptr, name, &wc) && wc.hCursor) return wc.hCursor;
  return LoadCursorW(nullptr, IDC_ARROW);
}

}  // namespace

HWND InputRouter::Target(HWND top, POINT screen) const {
  // Tested before the capture: a disabled top-level window yields no target even while some window
  // holds the capture.
  if (!IsWindowEnabled(top)) return nullptr;
  HWND capture = GetCapture();
  if (capture && IsWindow(capture)) return capture;
  // The deepest visible, enabled child under the point; disabled children pass it to their parent.
  // The last-made child lies on top, as ChildWindowFromPoint has it.
  HWND h = top;
  // Each pass goes down one level and looks at the children of the window just found; when none
  // contains the point, that window is the target.
  for (bool descended = true; descended;) {
    descended = false;
    const auto children = win::WindowRegistry::Instance().ChildWindows(h);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      const HWND child = *it;
      RECT r;
      if (IsWindowVisible(child) && IsWindowEnabled(child) && GetWindowRect(child, &r) &&
          Contains(r, screen)) {
        h = child;
        descended = true;
        break;
      }
    }
  }
  return h;
}

LRESULT InputRouter::HitTestAndCursor(HWND target, POINT screen, UINT mouseMessage) const {
  // The hit test goes first because its code travels in WM_SETCURSOR. The WORD casts keep the low
  // 16 bits, so a coordinate of -5 on a monitor to the left is sent as 0xFFFB and reads back as -5
  // when taken as signed.
  const LRESULT hit = SendMessageW(target, WM_NCHITTEST, 0,
                                   MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
  const LRESULT handled = SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                                       MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(mouseMessage)));
  // Zero means the window set no cursor itself, so it gets the one of its class, or the arrow.
  if (!handled) SetCursor(ClassCursor(target));
  return hit;
}

void InputRouter::PostMouse(HWND target, UINT msg, WPARAM keys, POINT screen) const {
  POINT client = screen;
  ScreenToClient(target, &client);
  PostMessageW(target, msg, keys, MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y)));
}

// Motion passes the window now under the pointer, which stays tracked; Leave passes null to end
// tracking in any case. Tracking is used up by one WM_MOUSELEAVE, and the window has to ask again
// through TrackLeave.
void InputRouter::EndLeaveTracking(HWND unlessThis) {
  if (!tracked_ || tracked_ == unlessThis) return;
  if (IsWindow(tracked_)) PostMessageW(tracked_, WM_MOUSELEAVE, 0, 0);
  tracked_ = nullptr;
}

void InputRouter::StartCaptionMove() {
  // Copied and cleared first, so the press is no longer pending whichever way the move goes.
  const CaptionPress press = captionPress_;
  captionPress_ = CaptionPress{};
  if (mover_.begin && mover_.begin(press.top, press.at, press.button)) {
    managerMoving_ = press.top;
    return;
  }
  RECT r;
  GetWindowRect(press.top, &r);
  // The grip inside the window stays constant: with the left edge at 100 and the press at 130 the
  // offset is 30, and a pointer at 150 puts the edge at 120.
  drag_ = Drag{press.top, POINT{press.at.x - r.left, press.at.y - r.top}};
}

void InputRouter::Motion(const XMotionEvent& e, HWND top) {
  const POINT screen{e.x_root, e.y_root};
  SetCursorPosition(screen);
  if (captionPress_.top) {
    // Both distances have to stay under the threshold to wait on: 3 pixels across and 3 down is
    // still a click, 4 in one direction starts the move.
    if (std::abs(screen.x - captionPress_.at.x) < kDragThreshold &&
        std::abs(screen.y - captionPress_.at.y) < kDragThreshold)
      return;
    StartCaptionMove();
  }
  // StartCaptionMove may just have filled drag_, in which case this same event already moves the
  // window.
  if (drag_.top) {
    SetWindowPos(drag_.top, nullptr, screen.x - drag_.offset.x, screen.y - drag_.offset.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  if (managerMoving_) {
    if (e.state & Button1Mask) return;  // ours until the manager takes the pointer
    managerMoving_ = nullptr;           // the manager had the release: its move is over
  }
  HWND target = Target(top, screen);
  if (!target) return;
  // The window left behind gets its WM_MOUSELEAVE before the new one gets its first move.
  EndLeaveTracking(target);
  // A window holding the capture is asked for neither hit test nor cursor.
  if (GetCapture() != target) HitTestAndCursor(target, screen, WM_MOUSEMOVE);
  PostMouse(target, WM_MOUSEMOVE, KeysOf(e.state), screen);
}

void InputRouter::Button(const XButtonEvent& e, HWND top) {
  const POINT screen{e.x_root, e.y_root};
  SetCursorPosition(screen);
  const bool press = e.type == ButtonPress;
  if (e.button >= 4 && e.button <= 7) {  // the wheel: vertical notches only, on press
    if (!press || e.button > 5) return;
    HWND focus = GetFocus();
    // The wheel goes to the focus window if that lies in this top-level window, else to the window
    // under the pointer. Unlike the other mouse messages it carries screen coordinates.
    HWND target = focus && gfx::TopLevelOf(focus) == top ? focus : Target(top, screen);
    if (!target) return;
    const short delta = e.button == 4 ? kWheelDelta : -kWheelDelta;
    PostMessageW(target, WM_MOUSEWHEEL,
                 MAKELONG(static_cast<WORD>(KeysOf(e.state)), static_cast<WORD>(delta)),
                 MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    return;
  }
  // Further buttons, such as back and forward, have no message here, and the tables below end at
  // index 3.
  if (e.button > 3) return;
  static constexpr UINT kDown[] = {0, WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
  static constexpr UINT kUp[] = {0, WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
  static constexpr UINT kDouble[] = {0, WM_LBUTTONDBLCLK, WM_MBUTTONDBLCLK, WM_RBUTTONDBLCLK};
  // Corrects the state for the button itself: on a left press MK_LBUTTON is still missing and is
  // added, on its release it is still set and is taken out.
  const WPARAM keys = press ? KeysOf(e.state) | ButtonKey(e.button) : KeysOf(e.state) & ~ButtonKey(e.button);
  // The press that led to the move was never posted, so its release is not posted either.
  if (!press && (drag_.top || captionPress_.top || managerMoving_)) {
    // The manager that took the move up after this release would move the window until the next
    // click: the move is called off.
    if (managerMoving_ && mover_.cancel) mover_.cancel(managerMoving_);
    drag_ = Drag{};
    captionPress_ = CaptionPress{};
    managerMoving_ = nullptr;
    return;
  }
  if (press) managerMoving_ = nullptr;  // the manager had the release: its move is over
  HWND target = Target(top, screen);
  if (!target) {
    // A disabled window (its modal pop-up is open) hears of the click only through WM_SETCURSOR.
    if (press)
      SendMessageW(top, WM_SETCURSOR, reinterpret_cast<WPARAM>(top),
                   MAKELPARAM(static_cast<WORD>(HTERROR), static_cast<WORD>(kDown[e.button])));
    return;
  }
  if (!press) {
    PostMouse(target, kUp[e.button], keys, screen);
    return;
  }
  // With the capture the hit test is skipped and 1, the client area, is assumed.
  const LRESULT hit = GetCapture() == target ? 1 : HitTestAndCursor(target, screen, kDown[e.button]);
  // Activation is settled before the click is posted, so the window handles the click already
  // active, or not at all if the answer eats it.
  if (GetActiveWindow() != top && !(GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_NOACTIVATE)) {
    const LRESULT how = SendMessageW(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                     MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(kDown[e.button])));
    if (how != MA_NOACTIVATE && how != MA_NOACTIVATEANDEAT) SetActiveWindow(top);
    if (how == MA_ACTIVATEANDEAT || how == MA_NOACTIVATEANDEAT) return;
  }
  // Returns before lastClick_ is set: a caption press is neither posted nor counted as the first
  // half of a double click.
  if (hit == HTCAPTION && e.button == 1) {  // the window said this is its title bar: a move may start
    captionPress_ = CaptionPress{top, screen, e.button};
    return;
  }
  // A double click cannot begin another one: presses at 0, 200 and 400 ms on one spot give down,
  // double, down.
  const bool isDouble = !lastClick_.wasDouble && lastClick_.hwnd == target && lastClick_.button == e.button &&
                        e.time - lastClick_.time <= kDoubleClickMs &&
                        std::abs(screen.x - lastClick_.at.x) <= kDoubleClickSlop &&
                        std::abs(screen.y - lastClick_.at.y) <= kDoubleClickSlop && WantsDoubleClicks(target);
  lastClick_ = Click{target, e.button, e.time, screen, isDouble};
  PostMouse(target, isDouble ? kDouble[e.button] : kDown[e.button], keys, screen);
}

void InputRouter::Leave(const XCrossingEvent& e, HWND top) {
  // Crossings caused by a grab, or by entering a child X window, do not mean the pointer has left.
  if (e.mode != NotifyNormal || e.detail == NotifyInferior) return;
  if (tracked_ && gfx::TopLevelOf(tracked_) == top) EndLeaveTracking(nullptr);
}

void InputRouter::Key(XKeyEvent& e, HWND top, XIC ic) {
  if (!IsWindowEnabled(top)) return;
  const bool press = e.type == KeyPress;
  // Keys go to the focus window, else the active window, else the one the X event came for.
  HWND target = GetFocus();
  if (!target || !IsWindow(target)) target = GetActiveWindow();
  if (!target || !IsWindow(target)) target = top;
  const bool alt = (e.state & Mod1Mask) != 0;
  // X keycodes lie 8 above the scan codes: keycode 38 gives 30, placed from bit 16 up. Bit 29 says
  // Alt is held.
  const LPARAM scan = static_cast<LPARAM>(((e.keycode - 8) & 0xFF) << 16) | (alt ? (1 << 29) : 0);
  // The characters are read with the key, while the keymap and the input method are those it was
  // typed with; they become WM_CHAR when the program translates the key-down, as on Windows.
  std::u16string text = press ? TextOf(e, ic) : std::u16string();
  // The Delete key yields this character in X; dropped here, the key arrives as a key-down alone.
  std::erase(text, u'\x7F');
  // Keycode 0 carries text the input method composed: characters only.
  const UINT vk = e.keycode != 0 ? VirtualKeyOf(XLookupKeysym(&e, 0)) : 0;
  if (e.keycode != 0) {
    // A press of a keycode that is already in the set is a repeat and gets bit 30, "was down
    // before". A release has bits 30 and 31 set.
    const bool wasDown = keysDown_.count(e.keycode) > 0;
    if (press)
      keysDown_.insert(e.keycode);
    else
      keysDown_.erase(e.keycode);
    if (vk) {
      NoteKeyState(vk, press);
      const bool sys = alt || vk == VK_MENU || vk == VK_F10;  // Alt itself and F10 are system keys too
      const UINT msg = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
      const LPARAM state = press ? (wasDown ? (1 << 30) : 0) : static_cast<LPARAM>(0xC0000000u);
      if (press) {
        win::PostKeyDown(target, msg, vk, 1 | scan | state, std::move(text));
      } else {
        PostMessageW(target, msg, vk, 1 | scan | state);
      }
      return;
    }
  }
  // Reached by composed text and by keys without a virtual-key code. No key-down goes ahead for
  // TranslateMessage to work on, so the characters are posted directly.
  for (char16_t ch : text) PostMessageW(target, alt ? WM_SYSCHAR : WM_CHAR, ch, 1 | scan);
}

std::u16string InputRouter::TextOf(XKeyEvent& e, XIC ic) {
  KeySym keysym = 0;
  if (ic) {
    char buf[256];
    Status status = 0;
    const int n = Xutf8LookupString(ic, &e, buf, sizeof buf, &keysym, &status);
    // For the other status values the buffer holds no text, as when the input method is still
    // composing or the text exceeds 256 bytes.
    if ((status == XLookupChars || status == XLookupBoth) && n > 0) return Utf8ToUtf16(std::string(buf, n));
    return {};
  }
  char buf[32];
  const int n = XLookupString(&e, buf, sizeof buf, &keysym, nullptr);
  // XLookupString answers in Latin-1, so only ASCII is taken from it, control characters included;
  // the rest comes from the keysym, limited to what fits one UTF-16 unit.
  if (n == 1 && static_cast<unsigned char>(buf[0]) < 0x80)
    return std::u16string(1, static_cast<char16_t>(buf[0]));
  if (const uint32_t ch = CharacterOf(keysym); ch && ch < 0x10000)
    return std::u16string(1, static_cast<char16_t>(ch));
  return {};
}

// A handle kept here could later match another window. keysDown_ stays, being about the keyboard
// and not a window.
void InputRouter::Forget(HWND hwnd) {
  if (tracked_ == hwnd) tracked_ = nullptr;
  if (drag_.top == hwnd) drag_ = Drag{};
  if (captionPress_.top == hwnd) captionPress_ = CaptionPress{};
  if (managerMoving_ == hwnd) managerMoving_ = nullptr;
  if (lastClick_.hwnd == hwnd) lastClick_ = Click{};
}

}  // namespace platform::display::x11
