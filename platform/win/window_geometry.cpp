// Where windows are and how they show: visibility, placement, rectangles, enabling, focus,
// activation, capture, painting requests and the screen.
#include <algorithm>

#include "platform/win/remote_windows.h"
#include "platform/win/window_internal.h"

using namespace platform::win::detail;
using platform::win::HandleSpace;
using platform::win::RemoteWindows;
using platform::win::SentMessage;
using platform::win::ThreadQueue;
using platform::win::WindowRecord;
using platform::win::WindowRegistry;

namespace platform::win::detail {

// The kind comes from the style bits, with maximized tested before minimized. A rectangle
// {10,20,650,500} gives WM_SIZE with 640 by 480, then WM_MOVE with 10, 20. Each value is cut to 16
// bits, so a left edge of -8 travels as 0xFFF8 and the receiver has to sign-extend it.
void SendSizeAndMove(HWND hwnd, const WindowRecord& w, UINT flags) {
  if (!(flags & SWP_NOSIZE)) {
    WPARAM kind = (w.style & WS_MAXIMIZE)   ? SIZE_MAXIMIZED
                  : (w.style & WS_MINIMIZE) ? SIZE_MINIMIZED
                                            : SIZE_RESTORED;
    SendMessageW(hwnd, WM_SIZE, kind,
                 MAKELPARAM(static_cast<WORD>(w.rect.right - w.rect.left),
                            static_cast<WORD>(w.rect.bottom - w.rect.top)));
  }
  if (!(flags & SWP_NOMOVE))
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(w.rect.left), static_cast<WORD>(w.rect.top)));
}

// Must run while the record of the window is still in the registry, since the owner is read from
// it. DestroyWindow therefore calls this well before Reg().Remove.
void ActivateNextAfter(HWND gone) {
  // Windows hands activation to the owner when an owned window goes away.
  auto rec = Reg().Snapshot(gone);
  if (!rec) return;
  HWND owner = rec->owner;
  // SetActiveWindow does the whole handover here, including the WM_ACTIVATE that tells the old
  // window it is inactive.
  if (owner && IsWindowVisible(owner) && IsWindowEnabled(owner)) {
    SetActiveWindow(owner);
    return;
  }
  std::lock_guard<std::recursive_mutex> lock(Reg().mu);
  // With no usable owner, nothing becomes active. The fields are cleared only if they still name
  // this window, so a window activated meanwhile keeps its state. No message is sent on this path.
  if (Reg().active == gone) Reg().active = nullptr;
  if (Reg().focus == gone) Reg().focus = nullptr;
}

// The style bit is flipped inside Update, while the message and the notice follow after it, so a
// WM_SHOWWINDOW handler already sees the new visibility. Showing a visible window, hiding a hidden
// one or naming an unknown one sends nothing and returns false.
bool ChangeVisibility(HWND hwnd, bool show, bool activating) {
  bool changed = false;
  Reg().Update(hwnd, [&](WindowRecord& w) {
    const bool visible = (w.style & WS_VISIBLE) != 0;
    if (visible == show) return;
    changed = true;
    if (show)
      w.style |= WS_VISIBLE;
    else
      w.style &= ~WS_VISIBLE;
  });
  if (changed) {
    SendMessageW(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    Notify([&](auto& l) { l.OnWindowShown(hwnd, show, show && activating); });
  }
  return changed;
}

}  // namespace platform::win::detail

// The result is the visibility before the call, not success. The work runs on the thread that made
// the window: a call from another thread is passed over and enters this function again there.
// Sizing comes first, then visibility, then the state notice, and activation last.
BOOL ShowWindow(HWND hwnd, int cmd) {
  if (IsForeign(hwnd)) {
    bool was = false;
    RemoteWindows::Instance().Show(hwnd, cmd, &was);
    return was ? TRUE : FALSE;
  }
  auto rec = Reg().Snapshot(hwnd);
  if (!rec) return FALSE;
  if (rec->threadId != ThisThread()) {
    BOOL was = FALSE;
    platform::RunOnWindowThread(hwnd, [&] { was = ShowWindow(hwnd, cmd); });
    return was;
  }
  // Both this and the later state comparison rest on the snapshot taken on entry, because the
  // record itself changes below.
  const bool wasVisible = (rec->style & WS_VISIBLE) != 0;
  bool activate = false;
  switch (cmd) {
    case SW_HIDE:
      ChangeVisibility(hwnd, false);
      // Activation moves on only after the window is hidden, and only if it was the active one.
      if (GetActiveWindow() == hwnd) ActivateNextAfter(hwnd);
      return wasVisible;
    case SW_MAXIMIZE: {
      RECT screen;
      {
        std::lock_guard<std::recursive_mutex> lock(Reg().mu);
        screen = Reg().screen;
      }
      Reg().Update(hwnd, [&](WindowRecord& w) {
        // The normal rectangle is saved only when leaving the normal state. A window at
        // {10,20,650,500} that is minimized and then maximized keeps that rectangle, and a restore
        // brings it back. Saving it again here could store the screen rectangle instead.
        if (!(w.style & (WS_MAXIMIZE | WS_MINIMIZE))) w.normalRect = w.rect;
        w.style = (w.style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        w.rect = screen;
      });
      activate = true;
      break;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      Reg().Update(hwnd, [&](WindowRecord& w) {
        if (!(w.style & (WS_MAXIMIZE | WS_MINIMIZE))) w.normalRect = w.rect;
        w.style = (w.style | WS_MINIMIZE) & ~WS_MAXIMIZE;
      });
      // Minimizing leaves w.rect as it was, so there is no move to report and WM_SIZE carries
      // SIZE_MINIMIZED with the unchanged size.
      if (auto w = Reg().Snapshot(hwnd)) SendSizeAndMove(hwnd, *w, SWP_NOMOVE);
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL: {
      bool restored = false;
      Reg().Update(hwnd, [&](WindowRecord& w) {
        // Both bits are cleared together, so a window that was maximized before it was minimized
        // returns straight to its normal rectangle. A window already in the normal state keeps its
        // rectangle and gets no WM_SIZE or WM_MOVE.
        if (w.style & (WS_MAXIMIZE | WS_MINIMIZE)) {
          w.style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
          w.rect = w.normalRect;
          restored = true;
        }
      });
      if (restored)
        if (auto w = Reg().Snapshot(hwnd)) SendSizeAndMove(hwnd, *w, 0);
      activate = true;
      break;
    }
    case SW_SHOW: activate = true; break;
    default:  // SW_SHOWNA, SW_SHOWNOACTIVATE
      break;
  }
  if (cmd == SW_MAXIMIZE) {
    // A new snapshot is needed, since rec still holds the rectangle from before the switch. The
    // listener hears of the new place before the window's own handlers run.
    if (auto w = Reg().Snapshot(hwnd)) {
      Notify([&](auto& l) { l.OnWindowMoved(hwnd); });
      SendSizeAndMove(hwnd, *w, 0);
    }
  }
  // Every command but SW_HIDE reaches this line, so minimizing or restoring a hidden window also
  // makes it visible.
  ChangeVisibility(hwnd, true, activate && IsTopLevel(*rec));
  if (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) Notify([&](auto& l) { l.OnWindowMoved(hwnd); });
  // Only a real change of state is reported: maximizing a maximized window leaves both bits equal
  // to the entry snapshot and sends no notice.
  if (auto now = Reg().Snapshot(hwnd);
      now && (now->style & (WS_MAXIMIZE | WS_MINIMIZE)) != (rec->style & (WS_MAXIMIZE | WS_MINIMIZE)))
    Notify([&](auto& l) { l.OnWindowStateChanged(hwnd); });
  // Activation waits until the window is visible and has its final state, because the default
  // WM_ACTIVATE handling gives focus only to a window that is not minimized.
  if (activate && IsTopLevel(*rec)) SetActiveWindow(hwnd);
  return wasVisible;
}

// A child counts as visible only if each window up its parent chain is visible too, so hiding a
// parent hides its children without touching their style bits. Owners are not consulted.
BOOL IsWindowVisible(HWND hwnd) {
  if (auto rec = Reg().Snapshot(hwnd)) {
    if (!(rec->style & WS_VISIBLE)) return FALSE;
    return (rec->style & WS_CHILD) && rec->parent ? IsWindowVisible(rec->parent) : TRUE;
  }
  if (IsForeign(hwnd))
    if (auto info = RemoteWindows::Instance().Query(hwnd)) return info->visible;
  return FALSE;
}

BOOL IsIconic(HWND hwnd) {
  auto rec = Reg().Snapshot(hwnd);
  return rec && (rec->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  auto rec = Reg().Snapshot(hwnd);
  return rec && (rec->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

// The request is first offered to the window in WM_WINDOWPOSCHANGING, which may edit it, then
// stored, then announced in WM_WINDOWPOSCHANGED. This function sends no WM_SIZE or WM_MOVE itself;
// DefWindowProcW derives them from the second message, so a window procedure that keeps that
// message to itself does not get them.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (IsForeign(hwnd)) return RemoteWindows::Instance().SetPos(hwnd, insertAfter, x, y, cx, cy, flags);
  auto rec = Reg().Snapshot(hwnd);
  if (!rec) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (rec->threadId != ThisThread()) {
    BOOL ok = FALSE;
    platform::RunOnWindowThread(hwnd, [&] { ok = SetWindowPos(hwnd, insertAfter, x, y, cx, cy, flags); });
    return ok;
  }
  WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
  // Unused coordinates are replaced with the current ones, so the handler sees real values and the
  // rectangle built below stays right. BringWindowToTop passes zeros and relies on this.
  if (pos.flags & SWP_NOMOVE) pos.x = rec->rect.left, pos.y = rec->rect.top;
  if (pos.flags & SWP_NOSIZE)
    pos.cx = rec->rect.right - rec->rect.left, pos.cy = rec->rect.bottom - rec->rect.top;
  SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  // The flags are worked out again from the values that came back. If a window keeps its corner
  // and goes from 640 to 800 wide, SWP_NOMOVE is added and the default handling sends WM_SIZE
  // alone.
  if (pos.x == rec->rect.left && pos.y == rec->rect.top) pos.flags |= SWP_NOMOVE;
  if (pos.cx == rec->rect.right - rec->rect.left && pos.cy == rec->rect.bottom - rec->rect.top)
    pos.flags |= SWP_NOSIZE;
  const bool geometry = !(pos.flags & SWP_NOMOVE) || !(pos.flags & SWP_NOSIZE);
  Reg().Update(hwnd, [&](WindowRecord& w) {
    w.rect = RECT{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    // While maximized or minimized, the window keeps its old normal rectangle, so a later restore
    // is not affected by this placement.
    if (!(w.style & (WS_MAXIMIZE | WS_MINIMIZE))) w.normalRect = w.rect;
    if (!(pos.flags & SWP_NOZORDER)) {
      if (insertAfter == HWND_TOPMOST) w.exStyle |= WS_EX_TOPMOST;
      if (insertAfter == HWND_NOTOPMOST) w.exStyle &= ~WS_EX_TOPMOST;
    }
  });
  // Only top-level windows take part in the z-order list; children are ordered by their creation
  // instead, as ChildWindowFromPoint shows.
  if (!(pos.flags & SWP_NOZORDER) && IsTopLevel(*rec)) {
    Reg().PlaceInZOrder(hwnd, insertAfter);
    Notify([&](auto& l) { l.OnWindowZOrder(hwnd); });
  }
  if (geometry) Notify([&](auto& l) { l.OnWindowMoved(hwnd); });
  if (pos.flags & SWP_SHOWWINDOW)
    ChangeVisibility(hwnd, true, !(pos.flags & SWP_NOACTIVATE) && IsTopLevel(*rec));
  if (pos.flags & SWP_HIDEWINDOW) {
    ChangeVisibility(hwnd, false);
    if (GetActiveWindow() == hwnd) ActivateNextAfter(hwnd);
  }
  // Sent after the record, order and visibility are settled, so that handlers which ask for the
  // rectangle or visibility get the new state.
  SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  // Activation needs SWP_SHOWWINDOW as well as the absence of SWP_NOACTIVATE, so a plain move or
  // resize does not activate the window.
  if (!(pos.flags & SWP_NOACTIVATE) && (pos.flags & SWP_SHOWWINDOW) && IsTopLevel(*rec))
    SetActiveWindow(hwnd);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The result is in screen coordinates. The desktop is answered first, from the stored screen
// rectangle, then local windows, and only then is a foreign window's owner queried. On failure the
// output is left untouched.
BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (!rect) return FALSE;
  if (hwnd == Desktop()) {
    std::lock_guard<std::recursive_mutex> lock(Reg().mu);
    *rect = Reg().screen;
    return TRUE;
  }
  if (auto r = Reg().ScreenRect(hwnd)) {
    *rect = *r;
    return TRUE;
  }
  if (IsForeign(hwnd))
    if (auto info = RemoteWindows::Instance().Query(hwnd)) {
      *rect = info->rect;
      return TRUE;
    }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return FALSE;
}

// The client area is the whole window here, with no frame taken off: a window at {100,50,740,530}
// has the client rectangle {0,0,640,480}.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
  RECT r;
  if (!rect || !GetWindowRect(hwnd, &r)) return FALSE;
  *rect = RECT{0, 0, r.right - r.left, r.bottom - r.top};
  return TRUE;
}

// The client origin is the window's own top left corner, so with a window at 100, 50 the client
// point 5, 5 becomes 105, 55. ScreenToClient subtracts the same corner and must stay its exact
// inverse.
BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  RECT r;
  if (!pt || !GetWindowRect(hwnd, &r)) return FALSE;
  pt->x += r.left;
  pt->y += r.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
  RECT r;
  if (!pt || !GetWindowRect(hwnd, &r)) return FALSE;
  pt->x -= r.left;
  pt->y -= r.top;
  return TRUE;
}

// Returns whether the window was disabled before, so FALSE may mean either an enabled window or an
// unknown handle.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  bool wasDisabled = false, changed = false;
  if (!Reg().Update(hwnd, [&](WindowRecord& w) {
        wasDisabled = (w.style & WS_DISABLED) != 0;
        // The state changes when a disabled window is enabled or an enabled one is disabled, which
        // is when these two values are equal.
        changed = wasDisabled == static_cast<bool>(enable);
        if (enable)
          w.style &= ~WS_DISABLED;
        else
          w.style |= WS_DISABLED;
      }))
    return FALSE;
  if (changed) {
    // Focus is taken away before WM_ENABLE, since a disabled window should not keep receiving the
    // keyboard.
    if (!enable && GetFocus() == hwnd) SetFocus(nullptr);
    SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  }
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  auto rec = Reg().Snapshot(hwnd);
  return rec && !(rec->style & WS_DISABLED) ? TRUE : FALSE;
}

// A null handle removes the focus. The new value is stored before any message goes out, so
// GetFocus inside a handler already gives the new window, and a handler that sets the same focus
// again returns early instead of looping.
HWND SetFocus(HWND hwnd) {
  if (hwnd && !Reg().Exists(hwnd)) return nullptr;
  HWND old;
  {
    std::lock_guard<std::recursive_mutex> lock(Reg().mu);
    old = Reg().focus;
    if (old == hwnd) return old;
    Reg().focus = hwnd;
  }
  if (old && Reg().Exists(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // Checked again because the WM_KILLFOCUS handler may have destroyed the window meanwhile.
  if (hwnd && Reg().Exists(hwnd)) SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  std::lock_guard<std::recursive_mutex> lock(Reg().mu);
  return Reg().focus;
}

// Works like SetFocus, with the old window told first and the new one second. Focus usually
// follows from here, because DefWindowProcW answers WM_ACTIVATE with SetFocus.
HWND SetActiveWindow(HWND hwnd) {
  if (hwnd && !Reg().Exists(hwnd)) return nullptr;
  HWND old;
  {
    std::lock_guard<std::recursive_mutex> lock(Reg().mu);
    old = Reg().active;
    if (old == hwnd) return old;
    Reg().active = hwnd;
    // Deactivating with a null handle leaves the foreground window as it was.
    if (hwnd) Reg().foreground = hwnd;
  }
  if (old && Reg().Exists(old))
    SendMessageW(old, WM_ACTIVATE, MAKELONG(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
  if (hwnd && Reg().Exists(hwnd)) {
    Reg().PlaceInZOrder(hwnd, HWND_TOP);
    SendMessageW(hwnd, WM_ACTIVATE, MAKELONG(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
    Notify([&](auto& l) { l.OnWindowActivated(hwnd); });
  }
  return old;
}

HWND GetActiveWindow() {
  std::lock_guard<std::recursive_mutex> lock(Reg().mu);
  return Reg().active;
}

BOOL SetForegroundWindow(HWND hwnd) {
  if (!Reg().Exists(hwnd)) return FALSE;
  SetActiveWindow(hwnd);
  return TRUE;
}

HWND GetForegroundWindow() {
  std::lock_guard<std::recursive_mutex> lock(Reg().mu);
  return Reg().foreground;
}

BOOL BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

HWND GetDesktopWindow() {
  return Desktop();
}

// The old holder gets WM_CAPTURECHANGED only if the capture really moves, while the listener is
// told on each call, even when the same window captures again.
HWND SetCapture(HWND hwnd) {
  HWND old;
  {
    std::lock_guard<std::recursive_mutex> lock(Reg().mu);
    old = Reg().capture;
    Reg().capture = hwnd;
  }
  if (old && old != hwnd) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  Notify([&](auto& l) { l.OnCaptureChanged(hwnd); });
  return old;
}

BOOL ReleaseCapture() {
  HWND old;
  {
    std::lock_guard<std::recursive_mutex> lock(Reg().mu);
    old = Reg().capture;
    Reg().capture = nullptr;
  }
  if (old && Reg().Exists(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  Notify([&](auto& l) { l.OnCaptureChanged(nullptr); });
  return TRUE;
}

HWND GetCapture() {
  std::lock_guard<std::recursive_mutex> lock(Reg().mu);
  return Reg().capture;
}

BOOL GetCursorPos(POINT* pt) {
  if (!pt) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(Reg().mu);
  *pt = Reg().cursor;
  return TRUE;
}

// Nothing is recorded here: the rectangle goes to the listener as given, null included, and
// without a listener the call has no effect but still returns TRUE.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL) {
  if (!Reg().Exists(hwnd)) return FALSE;
  Notify([&](auto& l) { l.OnWindowInvalidated(hwnd, rect); });
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  if (!Reg().Exists(hwnd)) return FALSE;
  std::function<void(HWND)> paintNow;
  {
    std::lock_guard<std::recursive_mutex> lock(Reg().mu);
    // The handler is copied under the lock and called after it is released, so painting does not
    // hold up other threads that need the registry.
    paintNow = Reg().paintNow;
  }
  if (paintNow) paintNow(hwnd);
  return TRUE;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
  if (!Reg().Exists(parent)) return nullptr;
  // Starts empty so that a window destroyed since the check above, for which GetClientRect fails,
  // contains no point and gives null.
  RECT client{};
  GetClientRect(parent, &client);
  if (point.x < client.left || point.y < client.top || point.x >= client.right || point.y >= client.bottom)
    return nullptr;
  // The last-made child lies on top.
  auto children = Reg().ChildWindows(parent);
  // Only direct children are tried, hidden ones skipped. Their rectangles are compared with the
  // client point unchanged, so a child's rect is relative to its parent. Right and bottom edges
  // lie outside: a child spanning 10 to 50 contains 49 but not 50.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto rec = Reg().Snapshot(*it);
    if (!rec || !(rec->style & WS_VISIBLE)) continue;
    const RECT& r = rec->rect;
    if (point.x >= r.left && point.y >= r.top && point.x < r.right && point.y < r.bottom) return *it;
  }
  return parent;
}
BOOL FlashWindow(HWND hwnd, BOOL) {
  return Reg().Exists(hwnd) ? TRUE : FALSE;
}

int GetSystemMetrics(int index) {
  std::lock_guard<std::recursive_mutex> lock(Reg().mu);
  const RECT& s = Reg().screen;
  switch (index) {
    case SM_CXSCREEN: return s.right - s.left;
    case SM_CYSCREEN: return s.bottom - s.top;
    default: return 0;
  }
}

BOOL SystemParametersInfoW(UINT action, UINT, void* param, UINT) {
  if (action != SPI_GETWORKAREA || !param) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(Reg().mu);
  const RECT& s = Reg().screen;
  const RECT& w = Reg().workArea;
  // A work area that lies outside the screen (a desktop's stale value) is no area at all.
  RECT area{std::max(s.left, w.left), std::max(s.top, w.top), std::min(s.right, w.right),
            std::min(s.bottom, w.bottom)};
  // With a screen of {0,0,1920,1080}, a work area {2000,0,3000,1000} clips to {2000,0,1920,1000}.
  // Its right edge lies before its left, so the whole screen is returned. An empty work area ends
  // the same way.
  if (area.right <= area.left || area.bottom <= area.top) area = s;
  *static_cast<RECT*>(param) = area;
  return TRUE;
}

namespace platform {

// Only stores the value. Windows already maximized keep their rectangle until they are maximized
// again.
void SetScreenRect(const RECT& rect) {
  std::lock_guard<std::recursive_mutex> lock(Reg().mu);
  Reg().screen = rect;
}

// Kept as given and clipped on reading, so it may be set before or after the screen rectangle.
void SetWorkArea(const RECT& rect) {
  std::lock_guard<std::recursive_mutex> lock(Reg().mu);
  Reg().workArea = rect;
}

// DefWindowProcW calls validate on WM_PAINT and UpdateWindow calls paintNow. An empty function
// turns that step off. Both are replaced together under the lock that their readers copy them
// under.
void SetPaintHandlers(std::function<void(HWND)> validate, std::function<void(HWND)> paintNow) {
  std::lock_guard<std::recursive_mutex> lock(Reg().mu);
  Reg().validate = std::move(validate);
  Reg().paintNow = std::move(paintNow);
}

void SetCursorPosition(POINT screenPoint) {
  std::lock_guard<std::recursive_mutex> lock(Reg().mu);
  Reg().cursor = screenPoint;
}

}  // namespace platform
