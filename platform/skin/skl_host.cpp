/*
 * Turns the messages of a form's window into calls on its controls, notifications to the owner,
 * paints, timers and fades. Proc finds the host by window handle, lets Handle work first and
 * passes what stays unhandled to the window procedure that was there before. Controls and owner
 * code may remove objects, or the whole form, in the middle of a message, hence the checks with
 * Dead and the weak references to alive_ after such calls. A layered window is composed whole from
 * a posted message, while another window is painted on WM_PAINT.
 */
#include "platform/skin/skl_host.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/display/display.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/icons.h"
#include "platform/gfx/window_surface.h"
#include "platform/skin/skl_backbuffer.h"
#include "platform/skin/skl_edit_menu.h"
#include "platform/skin/skl_form.h"
#include "platform/skin/skl_menu.h"
#include "platform/skin/skl_object.h"
#include "platform/win/clock.h"
#include "platform/win/window.h"

namespace skl {
using platform::gfx::CairoPtr;

namespace {

// Private message: compose a layered window once for all redraw requests made meanwhile.
constexpr UINT kComposeMessage = WM_APP + 0x3A51;
// Private message: the item chosen in a text box's menu (wParam its id).
constexpr UINT kEditMenuMessage = WM_APP + 0x3A52;
// Timer ids of the library on a form's window, far from the programs' own.
constexpr UINT_PTR kFadeTimer = 0x5C100001;
constexpr UINT_PTR kTooltipTimer = 0x5C100002;
constexpr UINT_PTR kFirstControlTimer = 0x5C100100;
constexpr UINT kTooltipDelayMs = 600;
constexpr UINT kFadeStepMs = 20;

// Guards both maps below. It is not recursive, so ForWindow must not be called, nor a bound host
// destroyed, while it is held.
std::mutex g_mu;
std::unordered_map<HWND, WindowHost*>& Hosts() {
  // Allocated once and not freed, so hosts destroyed late in process shutdown still find a live
  // map.
  static auto* hosts = new std::unordered_map<HWND, WindowHost*>();
  return *hosts;
}
// Forms bound to windows live until their window's last message.
std::unordered_map<HWND, std::unique_ptr<CSkyloomCom>>& BoundForms() {
  static auto* forms = new std::unordered_map<HWND, std::unique_ptr<CSkyloomCom>>();
  return *forms;
}

// Right and bottom edges are outside: a rectangle from 0 to 10 holds x = 0 and x = 9, but not 10.
bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
bool IsLayered(HWND hwnd) {
  return (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
}
// The signed macros matter: with the mouse captured, or on a screen left of the main one,
// coordinates can be negative.
POINT PointOf(LPARAM lParam) {
  return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

// Objects removed while one input message is handled; pointers to them must not be used again.
thread_local std::unordered_set<const CSkinObjResBaseCom*>* t_dead = nullptr;

// Scopes nest, because a handler can send further messages to the window; the outer set comes back
// when the inner scope ends.
class DeadScope {
 public:
  DeadScope() : outer_(t_dead) { t_dead = &set_; }
  ~DeadScope() { t_dead = outer_; }

 private:
  std::unordered_set<const CSkinObjResBaseCom*> set_;
  std::unordered_set<const CSkinObjResBaseCom*>* outer_;
};
// Reads thread-local data alone and does not dereference the pointer, so it can be asked about a
// freed object, even after the host is gone. Outside a DeadScope it answers false.
bool Dead(const CSkinObjResBaseCom* o) {
  return t_dead && t_dead->count(o);
}

// Modifier state as the window's own messages tell it. A mouse move sets both again from its
// flags, which corrects a key released while another window had the keyboard.
thread_local bool t_ctrl = false;
thread_local bool t_shift = false;

}  // namespace

// The tooltip of the hovered control: a small pop-up under it.
class WindowHost::Tooltip : public PopupWindow::Content {
 public:
  Tooltip() : window_(this, PopupWindow::Kind::kTooltip) {}
  void Show(HWND owner, const RECT& anchorClient, std::u16string text) {
    text_ = std::move(text);
    TextFormat f;
    f.color = 0xFF333333;
    // Measuring needs a cairo context but draws nothing, so one pixel is enough.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(s);
    SIZE size = Painter(cr).Measure(text_, f, 300);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    POINT at{anchorClient.left, anchorClient.bottom + 2}, above{anchorClient.left, anchorClient.top - 2};
    ClientToScreen(owner, &at);
    ClientToScreen(owner, &above);
    // The extra 12 and 8 are the margins Paint leaves: text measured 100 by 16 gives a pop-up of
    // 112 by 24, with the text from 6 to 106 and from 4 to 20.
    window_.Show(owner, at, SIZE{size.cx + 12, size.cy + 8}, false, above.y);
  }
  void Hide() { window_.Hide(); }
  void Paint(Painter& p, SIZE size) override {
    const RECT r{0, 0, size.cx, size.cy};
    p.Fill(r, 0xFFFFFFE1);
    p.FrameRound(r, 0, 0xFF767676);
    TextFormat f;
    f.color = 0xFF333333;
    f.wrap = true;
    p.Text(text_, RECT{6, 4, size.cx - 6, size.cy - 4}, f);
  }

 private:
  PopupWindow window_;
  std::u16string text_;
};

WindowHost::WindowHost(CSkyloomCom* root) : root_(root), nextTimerId_(kFirstControlTimer) {}

// The entry is erased only if it still names this host, since another form bound to the same
// window may have taken it over.
WindowHost::~WindowHost() {
  if (!hwnd_) return;
  std::lock_guard<std::mutex> lock(g_mu);
  auto it = Hosts().find(hwnd_);
  if (it != Hosts().end() && it->second == this) Hosts().erase(it);
}

WindowHost* WindowHost::ForWindow(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_mu);
  auto it = Hosts().find(hwnd);
  return it == Hosts().end() ? nullptr : it->second;
}

// The old procedure is saved before it is replaced, and the host is registered before the resize,
// so that the WM_SIZE this causes already reaches Handle.
void WindowHost::Bind(HWND hwnd) {
  hwnd_ = hwnd;
  previous_ = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowHost::Proc));
  {
    std::lock_guard<std::mutex> lock(g_mu);
    Hosts()[hwnd] = this;
  }
  const RECT r = root_->GetRect();
  SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Expects a form already bound to its window. The replaced form is moved to `old` and destroyed at
// the end of the function, outside the lock.
void WindowHost::Adopt(std::unique_ptr<CSkyloomCom> form) {
  HWND hwnd = form->GetHwnd();
  std::unique_ptr<CSkyloomCom> old;
  {
    std::lock_guard<std::mutex> lock(g_mu);
    auto it = BoundForms().find(hwnd);
    if (it != BoundForms().end()) old = std::move(it->second);
    BoundForms()[hwnd] = std::move(form);
  }
  // A second form for the same window replaces the first, whose window procedure is now ours.
  if (old) {
    WindowHost* mine = ForWindow(hwnd);
    // The new host saved Proc itself as its previous procedure, because the window was already
    // subclassed. Left so, an unhandled message would call Proc again without end; taking over the
    // first host's saved procedure skips that loop.
    if (mine) mine->previous_ = old->host().previous_;
    // Without a window the old host no longer touches the map, the timers or the capture, which
    // now belong to its successor.
    old->host().hwnd_ = nullptr;
  }
}

LRESULT WindowHost::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowHost* host = ForWindow(hwnd);
  if (!host) return DefWindowProcW(hwnd, msg, wParam, lParam);
  WNDPROC previous = host->previous_;
  if (msg == WM_NCDESTROY) {
    // The previous procedure runs while the form still exists, so the owner can use its objects
    // during its own cleanup.
    const LRESULT r = CallWindowProcW(previous, hwnd, msg, wParam, lParam);
    // Declared outside the lock: destroying the form runs ~WindowHost, which takes g_mu itself.
    std::unique_ptr<CSkyloomCom> form;
    {
      std::lock_guard<std::mutex> lock(g_mu);
      auto it = BoundForms().find(hwnd);
      if (it != BoundForms().end()) {
        form = std::move(it->second);
        BoundForms().erase(it);
      }
    }
    return r;  // `form` goes here, after the window's last message
  }
  bool handled = false;
  // Handle may end with the host destroyed, so `previous` and this reference are copied to the
  // stack beforehand and `host` is not used afterwards.
  std::weak_ptr<int> alive = host->alive_;
  LRESULT r;
  {
    // Ends before the previous procedure is called. When a Notify comes through here, an object
    // its owner removes in that procedure is therefore recorded in the set of the input message
    // that sent the notification, where the caller checks for it.
    DeadScope scope;
    r = host->Handle(msg, wParam, lParam, &handled);
  }
  if (handled) return r;
  if (alive.expired()) return DefWindowProcW(hwnd, msg, wParam, lParam);
  return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
}

// Messages left with `handled` false go on to the previous procedure, so the program still sees
// mouse and key input after the controls have had it.
LRESULT WindowHost::Handle(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
  switch (msg) {
    case WM_SIZE:
      // Minimizing reports a size of zero, which would lay the form out to nothing.
      if (wParam != SIZE_MINIMIZED) {
        root_->SetRect(
            RECT{0, 0, LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam))},
            nullptr, TRUE);
      }
      break;
    case WM_PAINT:
      *handled = true;
      if (IsLayered(hwnd_)) {
        // A layered window shows what composition gave it; a paint request becomes one.
        ValidateRect(hwnd_, nullptr);
        Invalidate(root_->GetRect());
      } else {
        OnPaint();
      }
      return 0;
    case WM_ERASEBKGND: *handled = true; return 1;
    case WM_NCHITTEST: {
      POINT pt = PointOf(lParam);
      ScreenToClient(hwnd_, &pt);
      if (InTitle(pt)) {
        *handled = true;
        // Windows moves the window itself when a press lands on what it is told is the caption.
        return HTCAPTION;
      }
      break;
    }
    case kComposeMessage:
      *handled = true;
      // Cleared before painting, so an Invalidate made while the form paints can post a new
      // message.
      composePosted_ = false;
      // A direct draw since it was posted has presented what it was for.
      if (!suspended_ && composeDirty_) PresentLayered();
      return 0;
    case kEditMenuMessage:
      *handled = true;
      OnEditMenuCommand(static_cast<UINT>(wParam));
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(static_cast<uintptr_t>(lParam)) == HTCLIENT && OverTextBox()) {
        // The window's own handler speaks first, as a parent does for the desktop's edit.
        *handled = true;
        if (const LRESULT r = CallWindowProcW(previous_, hwnd_, msg, wParam, lParam)) return r;
        SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
        return TRUE;
      }
      break;
    case WM_MOUSEMOVE:
      t_ctrl = (wParam & MK_CONTROL) != 0;
      t_shift = (wParam & MK_SHIFT) != 0;
      OnMouseMove(PointOf(lParam));
      break;
    case WM_LBUTTONDOWN: OnButtonDown(PointOf(lParam)); break;
    case WM_LBUTTONUP: OnButtonUp(PointOf(lParam)); break;
    case WM_LBUTTONDBLCLK: OnDoubleClick(PointOf(lParam)); break;
    case WM_RBUTTONUP: OnRightUp(PointOf(lParam)); break;
    case WM_MBUTTONDOWN: OnMiddleDown(PointOf(lParam)); break;
    case WM_MOUSEWHEEL: {
      // Unlike the button and move messages, the wheel message carries screen coordinates.
      POINT pt = PointOf(lParam);
      ScreenToClient(hwnd_, &pt);
      OnWheel(pt, static_cast<short>(HIWORD(wParam)));
      break;
    }
    case WM_MOUSELEAVE: OnLeaveWindow(); break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (wParam == VK_CONTROL) t_ctrl = true;
      if (wParam == VK_SHIFT) t_shift = true;
      if (focus_) focus_->OnKeyDown(static_cast<UINT>(wParam), t_ctrl, t_shift);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (wParam == VK_CONTROL) t_ctrl = false;
      if (wParam == VK_SHIFT) t_shift = false;
      break;
    case WM_CHAR:
      // With Ctrl held the message brings control characters, such as 1 for Ctrl+A, which are not
      // text; the key itself has gone to OnKeyDown.
      if (focus_ && !t_ctrl) focus_->OnChar(static_cast<WCHAR>(wParam));
      break;
    case WM_TIMER: {
      if (wParam == kFadeTimer) {
        *handled = true;
        OnFadeTick();
        return 0;
      }
      if (wParam == kTooltipTimer) {
        *handled = true;
        ::KillTimer(hwnd_, kTooltipTimer);
        ShowTooltip();
        return 0;
      }
      auto it = timers_.find(wParam);
      if (it != timers_.end()) {
        *handled = true;
        // The handler may stop this timer or remove the object, which erases the entry, so `it` is
        // not used after the call.
        it->second.object->OnTimer(it->second.slot);
        return 0;
      }
      break;
    }
    case WM_SHOWWINDOW:
      if (wParam && root_->GetShowHideAnimationFlag()) root_->BeginShowAnimation();
      // Visible now but not on screen yet: its content and shape are there before it maps.
      if (wParam && IsLayered(hwnd_) && !suspended_) PresentLayered();
      if (!wParam && tooltip_) tooltip_->Hide();
      break;
    case WM_CAPTURECHANGED:
      // Another window took the capture, so no button release will come: the press ends without a
      // click. Our own ReleaseCapture calls clear pressed_ first and so do nothing here.
      if (pressed_ && reinterpret_cast<HWND>(lParam) != hwnd_) {
        CSkinObjResBaseCom* p = pressed_;
        pressed_ = nullptr;
        p->Invalidate();
      }
      break;
    default: break;
  }
  return 0;
}

// focus_ changes before anyone is told, so handlers that ask see the new object. If a handler
// moves the focus again, or removes the object, the rest is skipped and the result is still true.
bool WindowHost::SetFocusObject(CSkinObjResBaseCom* object) {
  if (object == focus_) return true;
  CSkinObjResBaseCom* old = focus_;
  focus_ = object;
  if (old) {
    old->OnFocusChanged(false);
    if (!Notify(WM_SKL_KILLFOCUS, reinterpret_cast<WPARAM>(old), 0)) return false;
  }
  if (focus_ != object || !object || Dead(object)) return true;
  object->OnFocusChanged(true);
  return Notify(WM_SKL_SETFOCUS, reinterpret_cast<WPARAM>(object), 0);
}

// Compares addresses and does not dereference the object, so it works while the object is being
// destroyed.
void WindowHost::Forget(CSkinObjResBaseCom* object) {
  if (t_dead) t_dead->insert(object);
  if (hot_ == object) hot_ = nullptr;
  if (pressed_ == object) {
    // Cleared first because ReleaseCapture sends WM_CAPTURECHANGED at once, which would otherwise
    // call Invalidate on the departing object.
    pressed_ = nullptr;
    if (hwnd_ && GetCapture() == hwnd_) ReleaseCapture();
  }
  if (focus_ == object) focus_ = nullptr;
  if (menuTarget_ == object) {
    menuTarget_ = nullptr;
    if (editMenu_) editMenu_->Close();
  }
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->second.object == object) {
      if (hwnd_) ::KillTimer(hwnd_, it->first);
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
}

// The message goes to the form's own window and so through Proc to the owner's procedure. After a
// false result the caller must return without touching a member.
bool WindowHost::Notify(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!hwnd_) return true;
  std::weak_ptr<int> alive = alive_;
  SendMessageW(hwnd_, msg, wParam, lParam);
  return !alive.expired();
}

bool WindowHost::SetHot(CSkinObjResBaseCom* object) {
  if (object == hot_) return true;
  CSkinObjResBaseCom* old = hot_;
  hot_ = object;
  if (hwnd_) ::KillTimer(hwnd_, kTooltipTimer);
  if (tooltip_) tooltip_->Hide();
  if (old && !Dead(old)) {
    old->OnHotChanged(false);
    if (!Notify(WM_SKL_MOUSELEAVE, reinterpret_cast<WPARAM>(old), 0)) return false;
  }
  if (hot_ != object || !object || Dead(object)) return true;
  object->OnHotChanged(true);
  if (!Notify(WM_SKL_MOUSEENTER, reinterpret_cast<WPARAM>(object), 0)) return false;
  // The enter handler may have changed the hot object, so the tooltip's wait begins only if this
  // one still is.
  if (hot_ == object && object->GetTooltip() && hwnd_)
    ::SetTimer(hwnd_, kTooltipTimer, kTooltipDelayMs, nullptr);
  return true;
}

// For a title height of 30, y = 29 is in the band and y = 30 is not.
bool WindowHost::InTitle(POINT pt) {
  const RECT client = root_->GetRect();
  return pt.y >= 0 && pt.y < root_->GetTitleHeight() && pt.x >= 0 && pt.x < client.right - client.left &&
         !root_->HitTest(pt);
}

void WindowHost::OnMouseMove(POINT pt) {
  if (!trackingLeave_ && hwnd_) {
    // One WM_MOUSELEAVE when the pointer leaves the window, so the hot control is left too.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd_, 0};
    trackingLeave_ = TrackMouseEvent(&track) != 0;
  }
  CSkinObjResBaseCom* hit = root_->HitTest(pt);
  if (hit && !hit->IsEnabledInWindow()) hit = nullptr;
  // The pressed control gets moves wherever the pointer is, which is what makes dragging past its
  // edge work. It is passed over below, so one move does not reach it twice.
  if (pressed_) {
    CSkinObjResBaseCom* p = pressed_;
    p->OnMouseMove(pt, true);
    if (Dead(p)) return;
  }
  if (!SetHot(hit)) return;
  if (!hit || hot_ != hit || Dead(hit)) return;
  if (!pressed_) hit->OnMouseMove(pt, false);
  if (Dead(hit)) return;
  Notify(WM_SKL_MOUSEHOVER, reinterpret_cast<WPARAM>(hit), 0);
}

// False means the form is gone. True covers a press on nothing and a control removed on the way,
// so OnDoubleClick looks at pressed_ again.
bool WindowHost::OnButtonDown(POINT pt) {
  // A click ends the control's tooltip, one still to come too: it would lie over what the click
  // opens (a menu, a picker). It comes again once the pointer has left and come back.
  if (hwnd_) ::KillTimer(hwnd_, kTooltipTimer);
  if (tooltip_) tooltip_->Hide();
  CSkinObjResBaseCom* hit = root_->HitTest(pt);
  if (hit && !hit->IsEnabledInWindow()) hit = nullptr;
  if (!hit) return SetFocusObject(nullptr);
  if (!SetHot(hit)) return false;
  if (Dead(hit)) return true;
  if (hit->TakesFocus()) {
    // Typing reaches the form through its window's keyboard focus.
    if (hit->TakesKeys() && hwnd_ && GetFocus() != hwnd_) ::SetFocus(hwnd_);
    if (!SetFocusObject(hit)) return false;
    if (Dead(hit)) return true;
  }
  // Set before OnMouseDown so that the control finds itself pressed; the capture brings the
  // release here even when it happens outside the window.
  pressed_ = hit;
  if (hwnd_) SetCapture(hwnd_);
  hit->OnMouseDown(pt);
  if (Dead(hit)) return true;
  return Notify(WM_SKL_BUTTONDOWN, reinterpret_cast<WPARAM>(hit), 0);
}

void WindowHost::OnButtonUp(POINT pt) {
  CSkinObjResBaseCom* obj = pressed_;
  if (!obj) return;
  pressed_ = nullptr;
  if (hwnd_ && GetCapture() == hwnd_) ReleaseCapture();
  // Taken before OnMouseUp, which may move, hide or disable the control. A release outside the
  // control gives up the click.
  const bool inside = Contains(obj->GetRect(), pt) && obj->IsShownInWindow() && obj->IsEnabledInWindow();
  obj->OnMouseUp(pt, inside);
  if (Dead(obj)) return;
  if (inside && obj->ReportsClicks()) Notify(WM_SKL_CLICK, reinterpret_cast<WPARAM>(obj), 0);
}

void WindowHost::OnDoubleClick(POINT pt) {
  // Windows sends the double-click message in place of the second button-down, so the ordinary
  // press is done here first.
  if (!OnButtonDown(pt)) return;
  CSkinObjResBaseCom* obj = pressed_;
  if (!obj || Dead(obj)) return;
  obj->OnDoubleClick(pt);
  if (Dead(obj)) return;
  Notify(WM_SKL_ITEMACTIVATE, reinterpret_cast<WPARAM>(obj), 0);
}

// As X programs do: a middle click on an edit pastes the selected text at the pointer.
void WindowHost::OnMiddleDown(POINT pt) {
  CSkinObjResBaseCom* hit = root_->HitTest(pt);
  if (!hit || !hit->IsEnabledInWindow() || !hit->TakesKeys()) return;
  const auto text = platform::display::GetPrimarySelectionText();  // before the click moves our own
  if (hwnd_ && GetFocus() != hwnd_) ::SetFocus(hwnd_);
  if (!SetFocusObject(hit) || Dead(hit)) return;
  // pressed_ and the capture are left alone, so this press starts no drag and no click follows it.
  hit->OnMouseDown(pt);
  if (Dead(hit) || !text) return;
  hit->OnPasteText(*text);
}

void WindowHost::OnRightUp(POINT pt) {
  CSkinObjResBaseCom* hit = root_->HitTest(pt);
  if (!hit || !hit->IsEnabledInWindow()) return;
  // The owner hears of the click first and may remove the control or the form before a menu is
  // considered.
  if (!Notify(WM_SKL_RCLICK, reinterpret_cast<WPARAM>(hit), 0) || Dead(hit)) return;
  EditMenuState state;
  if (!hwnd_ || !hit->GetEditMenuState(&state)) return;
  // A text box clicked with the right button takes the focus, and its menu opens at the pointer.
  if (GetFocus() != hwnd_) ::SetFocus(hwnd_);
  if (!SetFocusObject(hit) || Dead(hit)) return;
  if (!editMenu_) editMenu_ = std::make_unique<EditMenu>(kEditMenuMessage);
  POINT screen = pt;
  ClientToScreen(hwnd_, &screen);
  menuTarget_ = hit;
  if (!editMenu_->Open(hwnd_, screen, state)) menuTarget_ = nullptr;
}

void WindowHost::OnEditMenuCommand(UINT id) {
  CSkinObjResBaseCom* target = menuTarget_;
  menuTarget_ = nullptr;
  // A command is dropped if its text box was removed or lost the focus while the menu was open.
  if (!target || target != focus_) return;
  // The menu had the keyboard; the text box takes it back.
  if (hwnd_ && GetFocus() != hwnd_) ::SetFocus(hwnd_);
  target->OnEditCommand(id);
}

bool WindowHost::OverTextBox() {
  if (!hwnd_ || !IsWindowEnabled(hwnd_)) return false;
  POINT pt{0, 0};
  // WM_SETCURSOR carries no position, so the pointer is asked for.
  GetCursorPos(&pt);
  ScreenToClient(hwnd_, &pt);
  CSkinObjResBaseCom* hit = root_->HitTest(pt);
  return hit && hit->ShowsTextCursor() && hit->IsEnabledInWindow();
}

void WindowHost::OnWheel(POINT pt, int delta) {
  // Goes up through the parents until one uses the wheel, so a list scrolls with the pointer over
  // one of its children.
  for (CSkinObjResBaseCom* o = root_->HitTest(pt); o; o = o->GetParent()) {
    if (o->IsEnabledInWindow() && o->OnWheel(delta)) return;
  }
}

void WindowHost::OnLeaveWindow() {
  trackingLeave_ = false;
  // During a press the capture still delivers moves, and OnMouseMove settles the hot control from
  // them.
  if (!pressed_) SetHot(nullptr);
}

void WindowHost::ShowTooltip() {
  if (!hot_ || !hot_->GetTooltip() || !hwnd_) return;
  if (!tooltip_) tooltip_ = std::make_unique<Tooltip>();
  tooltip_->Show(hwnd_, hot_->GetRect(), hot_->GetTooltip());
}

// For a layered window the rectangle is ignored, since the whole form is composed: three calls
// before the message arrives post it once. Requests made while suspended are dropped, and
// SuspendRedraw makes up for them.
void WindowHost::Invalidate(const RECT& r) {
  if (!hwnd_ || suspended_) return;
  if (IsLayered(hwnd_)) {
    composeDirty_ = true;
    if (!composePosted_) {
      composePosted_ = true;
      PostMessageW(hwnd_, kComposeMessage, 0, 0);
    }
    return;
  }
  InvalidateRect(hwnd_, &r, FALSE);
}

void WindowHost::SuspendRedraw(bool suspend) {
  // A flag and not a count: one resume ends any number of suspends.
  if (suspended_ == suspend) return;
  suspended_ = suspend;
  if (!suspend) Invalidate(root_->GetRect());
}

void WindowHost::PaintInto(HDC hdc, const PixmapPtr& target, const RECT& clip) {
  CairoPtr cr(cairo_create(target->surface()));
  PaintOn(cr.get(), hdc, clip);
  // The context is released before the flush, so its drawing is finished when the pixels are
  // handed on.
  cr.reset();
  target->Flush();
}

void WindowHost::PaintOn(cairo_t* cr, HDC hdc, const RECT& clip) {
  cairo_save(cr);
  cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
  cairo_clip(cr);
  // The form may be translucent, so old pixels in the clip are wiped before drawing over them.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  Painter painter(cr);
  PaintContext ctx{painter};
  ctx.hdc = hdc;
  ctx.owner = hwnd_;
  ctx.forWindow = true;
  const double alpha = hwnd_ && IsLayered(hwnd_) ? alpha_ : 1.0;
  // The tree is drawn opaque into a group and faded once. Fading objects one by one at 0.5 would
  // let an object underneath show through with a quarter of its strength.
  if (alpha < 1.0) cairo_push_group(cr);
  root_->PaintTree(ctx);
  if (alpha < 1.0) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
}

void WindowHost::PaintOnWindow(HDC windowDc, const RECT& clip) {
  platform::gfx::Canvas canvas(windowDc);
  if (!canvas.drawable()) return;
  PaintOn(canvas.cr(), windowDc, clip);
  cairo_surface_flush(cairo_get_target(canvas.cr()));
  canvas.Touch(clip);
}

void WindowHost::OnPaint() {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd_, &ps);
  RECT client{};
  GetClientRect(hwnd_, &client);
  RECT clip = ps.rcPaint;
  if (clip.right <= clip.left || clip.bottom <= clip.top) clip = client;
  // While suspended nothing is drawn, but BeginPaint has still validated the region, so WM_PAINT
  // does not come back endlessly.
  if (dc && !suspended_) PaintOnWindow(dc, clip);
  EndPaint(hwnd_, &ps);
}

void WindowHost::PresentLayered() {
  // A hidden window is never presented: a compose still queued when it hid would make its store
  // again and keep it. It is composed when it shows.
  if (!IsWindowVisible(hwnd_)) return;
  RECT client{};
  GetClientRect(hwnd_, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  composeDirty_ = false;  // what is invalidated while it paints is composed again
  // Painted straight into the window's own store, which the display shows and shapes the window
  // from: the form's pixels are held once.
  HDC dc = GetDC(hwnd_);
  PixmapPtr store = dc ? platform::gfx::WindowSurface(hwnd_) : nullptr;
  if (store) {
    PaintInto(dc, store, client);
    POINT src{0, 0};
    SIZE size{client.right, client.bottom};
    // The constant alpha stays 255 because PaintOn has already put the fade into the pixels.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(hwnd_, nullptr, nullptr, &size, dc, &src, 0, &blend, ULW_ALPHA);
  }
  if (dc) ReleaseDC(hwnd_, dc);
}

void WindowHost::DrawNow() {
  if (!hwnd_ || suspended_) return;
  if (IsLayered(hwnd_)) {
    PresentLayered();
    return;
  }
  if (!IsWindowVisible(hwnd_)) return;
  RECT client{};
  GetClientRect(hwnd_, &client);
  if (client.right > 0 && client.bottom > 0) {
    HDC dc = GetDC(hwnd_);
    if (dc) PaintOnWindow(dc, client);
    ReleaseDC(hwnd_, dc);
  }
  // The whole client area is up to date, so a paint request still pending is cancelled.
  ValidateRect(hwnd_, nullptr);
}

PixmapPtr WindowHost::Render() {
  const RECT r = root_->GetRect();
  BackBuffer back;
  // An empty form still gets a buffer of one pixel.
  if (!back.Ensure(std::max<LONG>(1, r.right), std::max<LONG>(1, r.bottom))) return nullptr;
  PaintInto(back.dc(), back.pixmap(), RECT{0, 0, back.width(), back.height()});
  // The buffer is local to this call, so the caller gets its own copy.
  return back.pixmap()->Clone();
}

// One timer per object and slot: asking again keeps the id and restarts it with the new period.
// New ids count up from kFirstControlTimer and are not reused.
void WindowHost::SetTimer(CSkinObjResBaseCom* object, int slot, UINT ms) {
  if (!hwnd_) return;
  UINT_PTR id = 0;
  for (const auto& [tid, entry] : timers_)
    if (entry.object == object && entry.slot == slot) id = tid;
  if (!id) {
    id = nextTimerId_++;
    timers_[id] = TimerEntry{object, slot};
  }
  ::SetTimer(hwnd_, id, ms, nullptr);
}

void WindowHost::KillTimer(CSkinObjResBaseCom* object, int slot) {
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->second.object == object && it->second.slot == slot) {
      if (hwnd_) ::KillTimer(hwnd_, it->first);
      timers_.erase(it);
      return;
    }
  }
}

// False means no fade was started and no end message will come. Refusing a zero length also
// protects the division in OnFadeTick.
bool WindowHost::StartFade(bool hide, int ms) {
  if (!hwnd_ || ms <= 0) return false;
  fading_ = true;
  fadeHide_ = hide;
  fadeMs_ = ms;
  fadeStart_ = platform::MonotonicMs();
  alpha_ = hide ? 1.0 : 0.0;
  ::SetTimer(hwnd_, kFadeTimer, kFadeStepMs, nullptr);
  return true;
}

void WindowHost::OnFadeTick() {
  // Progress follows the clock, so late ticks do not stretch the fade: 50 ms into a hide of 200
  // ms, t is 0.25 and alpha 0.75; at 250 ms t is held at 1.
  const double t = std::min(1.0, static_cast<double>(platform::MonotonicMs() - fadeStart_) / fadeMs_);
  alpha_ = fadeHide_ ? 1.0 - t : t;
  if (IsLayered(hwnd_)) DrawNow();
  if (t < 1.0) return;
  ::KillTimer(hwnd_, kFadeTimer);
  fading_ = false;
  if (!fadeHide_) return;
  // The owner may destroy the form when it hears that the hide has ended.
  std::weak_ptr<int> alive = alive_;
  SendMessageW(hwnd_, WM_SKL_HIDE_ANIM_END, 0, 0);
  // The window is hidden or gone by now; a later show starts from full opacity.
  if (!alive.expired()) alpha_ = 1.0;
}

}  // namespace skl
