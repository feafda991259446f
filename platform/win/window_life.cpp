// Window classes and windows: creation, destruction, the default procedure, window data, text and
// relations.
#include <unistd.h>

#include <algorithm>

#include "platform/win/live_windows.h"
#include "platform/win/remote_windows.h"
#include "platform/win/window_internal.h"

using namespace platform::win::detail;
using platform::win::HandleSpace;
using platform::win::LiveWindows;
using platform::win::RemoteWindows;
using platform::win::SentMessage;
using platform::win::ThreadQueue;
using platform::win::WindowRecord;
using platform::win::WindowRegistry;

namespace {

// Kept per thread, so a failure on one thread does not disturb another. Calls here set it on
// failure and do not reset it on success; read it only after a call has failed.
thread_local DWORD t_lastError = 0;
// Runs for windows made on this thread alone, once the handle exists and before its first message.
thread_local std::function<void(HWND)> t_createHook;

// These have their low four bits clear, because DefWindowProcW masks those bits off before it
// compares.
constexpr UINT_PTR SC_CLOSE = 0xF060;
constexpr UINT_PTR SC_MINIMIZE = 0xF020;
constexpr UINT_PTR SC_MAXIMIZE = 0xF030;
constexpr UINT_PTR SC_RESTORE = 0xF120;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;

}  // namespace

DWORD GetLastError() {
  return t_lastError;
}
void SetLastError(DWORD code) {
  t_lastError = code;
}
DWORD GetCurrentThreadId() {
  return ThisThread();
}
DWORD GetCurrentProcessId() {
  return platform::win::CurrentProcessId();
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) return 0;
  // The values are given by position and must follow the field order of WNDCLASSEXW: the size goes
  // first and the small icon, which the older structure lacks, is null at the end.
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                 wc->cbWndExtra,      wc->hInstance,    wc->hIcon,         wc->hCursor,
                 wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassExW(&ex);
}

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || !wc->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ATOM atom = Reg().RegisterClass(*wc);
  // A zero atom from the registry is reported as a name already taken.
  if (!atom) SetLastError(ERROR_CLASS_ALREADY_EXISTS);
  return atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  return className && Reg().UnregisterClass(className) ? TRUE : FALSE;
}

// Classes are looked up by name alone, whatever instance is passed. The output may be null when
// the caller only wants to know whether the class exists.
BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* out) {
  if (!className) return FALSE;
  auto wc = Reg().FindClass(className);
  if (!wc) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (out) *out = *wc;
  return TRUE;
}

// The window is fully registered before its first message, so handlers can use the handle at once.
// WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE and showing then follow in that order. Any handler may
// destroy the window, which is why its existence is checked between these steps and at the end.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  if (!className) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto wc = Reg().FindClass(className);
  if (!wc) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return nullptr;
  }
  // A message-only window thus becomes a top-level window without an owner.
  if (parent == HWND_MESSAGE) parent = nullptr;
  // A default x overrides y as well, and a default width below overrides the height, whatever the
  // caller gave for them.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) width = 640, height = 480;
  WindowRecord rec;
  rec.threadId = ThreadQueue::Current().threadId();
  // The record shares ownership of the queue, so the queue object lives at least as long as the
  // record does.
  rec.queue = ThreadQueue::Current().shared_from_this();
  rec.proc = wc->lpfnWndProc;
  rec.className = className;
  rec.classStyle = wc->style;
  // The window starts hidden even if WS_VISIBLE was asked for. ShowWindow sets the bit at the end;
  // were it set already, ChangeVisibility would see no change and send no WM_SHOWWINDOW.
  rec.style = style & ~WS_VISIBLE;
  rec.exStyle = exStyle;
  rec.rect = RECT{x, y, x + width, y + height};
  rec.normalRect = rec.rect;
  rec.instance = instance;
  rec.menu = menu;
  rec.text = windowName ? windowName : u"";  // a display mirroring the window reads it at once
  if (style & WS_CHILD) {
    // A child needs a parent in this process's registry; a foreign or null parent is refused.
    if (!Reg().Exists(parent)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    rec.parent = parent;
  } else if (parent && parent != Desktop()) {
    // The owner of a top-level window is the top-level ancestor of the window given.
    HWND owner = parent;
    // Given a button inside a dialog, the walk climbs from the button to the dialog and stops
    // there. A handle without a local record ends the loop at once and is kept as the owner
    // unchanged.
    while (auto p = Reg().Snapshot(owner)) {
      if (!(p->style & WS_CHILD) || !p->parent) break;
      owner = p->parent;
    }
    rec.owner = owner;
  }
  HWND hwnd = Reg().Add(std::move(rec));
  if (!hwnd) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  RemoteWindows::Instance().EnsureListening();
  LiveWindows::Instance().Mark(HandleToU32(hwnd), true);
  // Children stay out of the z-order list, which holds top-level windows.
  if (!(style & WS_CHILD)) Reg().PlaceInZOrder(hwnd, (exStyle & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_TOP);
  // The class library's object is attached before anything, the display included, sends a message.
  if (t_createHook) t_createHook(hwnd);
  Notify([&](auto& l) { l.OnWindowCreated(hwnd); });

  // The order follows CREATESTRUCTW, with height before width and y before x. The style still
  // carries WS_VISIBLE, although the record does not yet.
  CREATESTRUCTW cs{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                   windowName, className, exStyle};
  // A zero answer cancels creation. The window is already registered, so it has to go through
  // DestroyWindow, and its procedure also gets WM_DESTROY and WM_NCDESTROY.
  if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  // Only -1 cancels here; the zero that DefWindowProcW returns lets creation go on.
  if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  // Read afresh, since a handler may have moved or resized the window during creation.
  if (auto w = Reg().Snapshot(hwnd)) SendSizeAndMove(hwnd, *w, 0);
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

// Must be called on the thread that made the window. Order matters: the window is hidden and gives
// up activation, owned windows go, then WM_DESTROY reaches the window before its children are
// destroyed, and WM_NCDESTROY comes after them. The record stays until all of this is done, so
// handlers can still use the handle.
BOOL DestroyWindow(HWND hwnd) {
  auto rec = Reg().Snapshot(hwnd);
  if (!rec) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (rec->threadId != ThisThread()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // A handler that calls DestroyWindow again for the same window, for example from WM_DESTROY,
  // stops here instead of starting a second round.
  if (rec->destroying) return FALSE;
  Reg().Update(hwnd, [](WindowRecord& w) { w.destroying = true; });

  if (rec->style & WS_VISIBLE) {
    ChangeVisibility(hwnd, false);
    if (GetActiveWindow() == hwnd) ActivateNextAfter(hwnd);
  }
  // Windows of other threads are left out, because the thread check above would refuse them
  // anyway.
  for (HWND owned : Reg().OwnedWindows(hwnd))
    if (Reg().IsOwnedBy(owned, ThisThread())) DestroyWindow(owned);
  SendMessageW(hwnd, WM_DESTROY, 0, 0);
  for (HWND child : Reg().ChildWindows(hwnd)) DestroyWindow(child);
  SendMessageW(hwnd, WM_NCDESTROY, 0, 0);

  if (GetCapture() == hwnd) ReleaseCapture();
  // The thread check above ensures that the current queue is the window's own.
  ThreadQueue::Current().ForgetWindow(hwnd);
  // The listener is told before the record goes, so it can still look the window up.
  Notify([&](auto& l) { l.OnWindowDestroyed(hwnd); });
  Reg().Remove(hwnd);
  // Undoes the mark made at creation, which IsWindow consults for foreign handles.
  LiveWindows::Instance().Mark(HandleToU32(hwnd), false);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  if (!hwnd) return FALSE;
  if (hwnd == Desktop() || Reg().Exists(hwnd)) return TRUE;
  // A handle from our own blocks that has no record belongs to a window that is gone, so no other
  // process needs asking.
  if (!IsForeign(hwnd)) return FALSE;
  // Answered from what this machine knows, not by the owner: a paused owner keeps its windows.
  switch (LiveWindows::Instance().Of(HandleToU32(hwnd))) {
    case LiveWindows::State::kLive: return TRUE;
    case LiveWindows::State::kGone: return FALSE;
    case LiveWindows::State::kUnknown: break;
  }
  return RemoteWindows::Instance().Query(hwnd) ? TRUE : FALSE;
}

// On failure both the result and the process id are zero. A foreign window is answered by querying
// its owner.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  if (auto rec = Reg().Snapshot(hwnd)) {
    if (processId) *processId = platform::win::CurrentProcessId();
    return rec->threadId;
  }
  if (IsForeign(hwnd)) {
    if (auto info = RemoteWindows::Instance().Query(hwnd)) {
      if (processId) *processId = info->processId;
      return info->threadId;
    }
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  if (processId) *processId = 0;
  return 0;
}

// Supplies the behaviour other functions here build on: it turns placement messages into size and
// move messages, activation into focus, and system commands into ShowWindow or WM_CLOSE. A window
// procedure that does not pass a message on loses that step.
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // A null name leaves the text stored at creation in place.
      if (cs && cs->lpszName) Reg().Update(hwnd, [&](WindowRecord& w) { w.text = cs->lpszName; });
      return TRUE;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SETTEXT: {
      auto* text = reinterpret_cast<LPCWSTR>(lParam);
      Reg().Update(hwnd, [&](WindowRecord& w) { w.text = text ? text : u""; });
      Notify([&](auto& l) { l.OnWindowTextChanged(hwnd); });
      return TRUE;
    }
    case WM_GETTEXT: {
      auto rec = Reg().Snapshot(hwnd);
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      // The zero test also keeps wParam - 1 below from wrapping round to a huge count.
      if (!rec || !out || wParam == 0) return 0;
      // The count in wParam includes the terminator. For the text Hello and a count of 4, three
      // characters and a zero are written and 3 is returned.
      size_t n = std::min<size_t>(rec->text.size(), wParam - 1);
      std::copy_n(rec->text.data(), n, out);
      out[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
      auto rec = Reg().Snapshot(hwnd);
      return rec ? static_cast<LRESULT>(rec->text.size()) : 0;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      auto rec = Reg().Snapshot(hwnd);
      // The flags were brought up to date by SetWindowPos, so a pure move sends WM_MOVE alone.
      if (pos && rec) SendSizeAndMove(hwnd, *rec, pos->flags);
      return 0;
    }
    case WM_ACTIVATE:
      // A minimized window may become active without taking the focus.
      if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd)) SetFocus(hwnd);
      return 0;
    case WM_PAINT: {
      std::function<void(HWND)> validate;
      {
        std::lock_guard<std::recursive_mutex> lock(Reg().mu);
        // Copied out so that the handler runs without the registry lock held.
        validate = Reg().validate;
      }
      if (validate) validate(hwnd);
      return 0;
    }
    case WM_SETICON: {
      HICON previous = nullptr;
      Reg().Update(hwnd, [&](WindowRecord& w) {
        // The slot is swapped inside Update, so the icon returned is exactly the one replaced. A
        // null lParam clears it.
        HICON& slot =
            wParam == 1 ? w.iconBig : w.iconSmall;  // ICON_BIG; ICON_SMALL and ICON_SMALL2 are small
        previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
      });
      Notify([&](auto& l) { l.OnWindowIconChanged(hwnd); });
      return reinterpret_cast<LRESULT>(previous);
    }
    case WM_MOUSEACTIVATE: return 1;  // MA_ACTIVATE
    case WM_NCHITTEST: return 1;      // HTCLIENT
    case WM_SYSKEYDOWN:
      // Posted, not sent, so the key message is finished before closing begins.
      if (wParam == VK_F4) PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits are ignored: 0xF063 is treated as 0xF060, which is SC_CLOSE.
      switch (wParam & 0xFFF0) {
        // Goes through WM_CLOSE so that the window's own procedure can decline to close.
        case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;
      }
      return 0;
    default: return 0;
  }
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  auto rec = Reg().Snapshot(hwnd);
  if (!rec) {
    // Only the two style words can be read from another process's window; its procedure, user data
    // and instance are not offered.
    if (IsForeign(hwnd) && (index == GWL_STYLE || index == GWL_EXSTYLE)) {
      if (auto info = RemoteWindows::Instance().Query(hwnd))
        return static_cast<LONG_PTR>(index == GWL_STYLE ? info->style : info->exStyle);
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(rec->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(rec->exStyle);
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(rec->proc);
    case GWLP_USERDATA: return rec->userData;
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(rec->instance);
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
}

// Writes the record directly, with no message or notice. Changing WS_VISIBLE this way therefore
// skips what ChangeVisibility does; use ShowWindow to show or hide. The old value is returned so
// that a caller replacing the procedure can chain to the previous one.
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  LONG_PTR old = 0;
  bool known = true;
  bool ok = Reg().Update(hwnd, [&](WindowRecord& w) {
    switch (index) {
      case GWL_STYLE:
        old = static_cast<LONG_PTR>(w.style);
        w.style = static_cast<DWORD>(value);
        break;
      case GWL_EXSTYLE:
        old = static_cast<LONG_PTR>(w.exStyle);
        w.exStyle = static_cast<DWORD>(value);
        break;
      case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w.proc);
        w.proc = reinterpret_cast<WNDPROC>(value);
        break;
      case GWLP_USERDATA:
        old = w.userData;
        w.userData = value;
        break;
      case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w.instance);
        w.instance = reinterpret_cast<HINSTANCE>(value);
        break;
      default: known = false;
    }
  });
  // An unknown window and an unknown index both return zero; the error code tells them apart.
  if (!ok || !known) SetLastError(ok ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
  return old;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int size) {
  auto rec = Reg().Snapshot(hwnd);
  if (!rec || !buffer || size <= 0) return 0;
  // The size counts the terminator, so the name Button with a size of 4 gives But and returns 3.
  size_t n = std::min<size_t>(rec->className.size(), static_cast<size_t>(size - 1));
  std::copy_n(rec->className.data(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

// The child style is tested first. An overlapped window gives null even when it has an owner;
// GetWindow with GW_OWNER finds that one.
HWND GetParent(HWND hwnd) {
  auto rec = Reg().Snapshot(hwnd);
  if (!rec) return nullptr;
  if (rec->style & WS_CHILD) return rec->parent;
  if (rec->style & WS_POPUP) return rec->owner;
  return nullptr;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  auto rec = Reg().Snapshot(hwnd);
  if (!rec) return nullptr;
  return cmd == GW_OWNER ? rec->owner : nullptr;
}

// Climbs the parent links, so grandchildren count too. A window is not its own child, and owned
// windows do not count, because the climb stops at the first top-level window.
BOOL IsChild(HWND parent, HWND hwnd) {
  while (auto rec = Reg().Snapshot(hwnd)) {
    if (!(rec->style & WS_CHILD) || !rec->parent) return FALSE;
    if (rec->parent == parent) return TRUE;
    hwnd = rec->parent;
  }
  return FALSE;
}

// Sent as a message so that the window's procedure can handle it. By default a null text clears
// the title.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!Reg().Exists(hwnd)) return FALSE;
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size) {
  if (!buffer || size <= 0 || !Reg().Exists(hwnd)) return 0;
  return static_cast<int>(
      SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

// The terminator is not counted, so a buffer for GetWindowTextW needs one more character than
// this.
int GetWindowTextLengthW(HWND hwnd) {
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  // Visits each child before its own descendants. A false from the callback is handed up through
  // every level, so the whole walk ends, not just the current branch.
  std::function<bool(HWND)> walk = [&](HWND p) {
    for (HWND child : Reg().ChildWindows(p)) {
      if (!proc(child, lParam)) return false;
      if (!walk(child)) return false;
    }
    return true;
  };
  walk(parent);
  return TRUE;
}

namespace platform {

void GetWindowIcons(HWND hwnd, HICON* big, HICON* small) {
  auto rec = Reg().Snapshot(hwnd);
  if (big) *big = rec ? rec->iconBig : nullptr;
  if (small) *small = rec ? rec->iconSmall : nullptr;
}

void SetThreadCreateWindowHook(std::function<void(HWND)> hook) {
  t_createHook = std::move(hook);
}

// The registry keeps the bare pointer, so the listener must outlive its use here; passing null
// stops the notices.
void SetWindowChangeListener(WindowChangeListener* listener) {
  std::lock_guard<std::recursive_mutex> lock(Reg().mu);
  Reg().listener = listener;
}

void EnumTopLevelWindows(const std::function<void(HWND)>& fn) {
  for (HWND h : Reg().ZOrder()) fn(h);
}

}  // namespace platform
