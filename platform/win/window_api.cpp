// The Win32 window and message calls over the registry, the thread queues and the remote endpoint.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/win/clock.h"
#include "platform/win/handle_space.h"
#include "platform/win/remote_windows.h"
#include "platform/win/thread_queue.h"
#include "platform/win/window_registry.h"
#include "platform/win/wstr.h"

using platform::win::HandleSpace;
using platform::win::RemoteWindows;
using platform::win::SentMessage;
using platform::win::ThreadQueue;
using platform::win::WindowRecord;
using platform::win::WindowRegistry;

namespace {

// Each thread has its own code, so a failure on one thread does not show up on another. The calls
// here write it only when they fail, so it means something only right after a call has reported
// failure.
thread_local DWORD t_lastError = 0;
// CreateWindowExW calls this on the creating thread, once the window is in the registry and before
// its first message.
thread_local std::function<void(HWND)> t_createHook;

// The low four bits of these codes are zero, because DefWindowProcW masks those bits off before it
// compares.
constexpr UINT_PTR SC_CLOSE = 0xF060;
constexpr UINT_PTR SC_MINIMIZE = 0xF020;
constexpr UINT_PTR SC_MAXIMIZE = 0xF030;
constexpr UINT_PTR SC_RESTORE = 0xF120;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;

WindowRegistry& Reg() { return WindowRegistry::Instance(); }

DWORD ThisThread() { return platform::win::CurrentThreadId(); }

HWND Desktop() { return U32ToHandle(HandleSpace::kDesktopHandle); }

// A handle that no local window has and that belongs to another process's handle blocks.
bool IsForeign(HWND hwnd) {
  if (!hwnd || hwnd == Desktop() || Reg().Exists(hwnd)) return false;
  return !HandleSpace::Instance().IsOurs(HandleToU32(hwnd));
}

// The callback runs at once on the calling thread, and nothing happens while no listener is set.
void Notify(const std::function<void(platform::WindowChangeListener&)>& fn) {
  if (auto* l = Reg().listener) fn(*l);
}

// Only the child style decides this, so a popup that has an owner still counts as top-level.
bool IsTopLevel(const WindowRecord& w) { return (w.style & WS_CHILD) == 0; }

// Sends to a window of another thread of this process and waits (deadline 0: no limit).
bool SendToThread(const WindowRecord& w, UINT msg, WPARAM wParam, LPARAM lParam, uint64_t deadline,
                  LRESULT* result) {
  // When the thread has no queue the call fails without setting an error code.
  auto target = ThreadQueue::Find(w.threadId);
  if (!target) return false;
  // Ownership is shared because the receiver may still be working on the message after the
  // sender's wait has run out.
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = w.hwnd;
  sent->msg = msg;
  sent->wParam = wParam;
  sent->lParam = lParam;
  sent->senderProcessId = static_cast<DWORD>(getpid());
  if (msg == WM_COPYDATA && lParam) {
    // The receiver gets its own copy, so a sender that gives up waiting frees nothing in use.
    auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (cds->lpData && cds->cbData)
      sent->data.assign(static_cast<const uint8_t*>(cds->lpData),
                        static_cast<const uint8_t*>(cds->lpData) + cds->cbData);
    sent->copyData = COPYDATASTRUCT{cds->dwData, cds->cbData, sent->data.empty() ? nullptr : sent->data.data()};
    // The receiver must see the copied structure, which lives as long as the message object, and
    // not the sender's own, which may be gone after a timeout.
    sent->lParam = reinterpret_cast<LPARAM>(&sent->copyData);
  }
  auto& self = ThreadQueue::Current();
  // The reply queue has to be in place before Deliver, since the other thread can answer straight
  // away.
  sent->replyQueue = self.shared_from_this();
  target->Deliver(sent);
  if (!self.WaitForReply(*sent, deadline)) {
    SetLastError(ERROR_TIMEOUT);
    return false;
  }
  // The wait can also end without the message having been handled. The caller's result is then
  // left as it was.
  if (!sent->delivered) return false;
  if (result) *result = sent->result;
  return true;
}

// Takes SWP flags, so 0 sends both messages. Both are built from the caller's snapshot and agree
// with each other even if the WM_SIZE handler moves the window. For a rect of {100, 50, 740, 530},
// WM_SIZE carries 640 and 480 and WM_MOVE carries 100 and 50, each cut to 16 bits.
void SendSizeAndMove(HWND hwnd, const WindowRecord& w, UINT flags) {
  if (!(flags & SWP_NOSIZE)) {
    // The maximized bit is tested first and wins if both bits are set.
    WPARAM kind = (w.style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : (w.style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
    SendMessageW(hwnd, WM_SIZE, kind,
                 MAKELPARAM(static_cast<WORD>(w.rect.right - w.rect.left), static_cast<WORD>(w.rect.bottom - w.rect.top)));
  }
  if (!(flags & SWP_NOMOVE))
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(w.rect.left), static_cast<WORD>(w.rect.top)));
}

// Called once a window has been hidden, while its record still exists, because the owner is read
// from that record.
void ActivateNextAfter(HWND gone) {
  // Windows hands activation to the owner when an owned window goes away.
  auto rec = Reg().Snapshot(gone);
  if (!rec) return;
  HWND owner = rec->owner;
  if (owner && IsWindowVisible(owner) && IsWindowEnabled(owner)) {
    SetActiveWindow(owner);
    return;
  }
  std::lock_guard<std::recursive_mutex> lock(Reg().mu);
  // With no usable owner the window just stops being active and focused, and no message is sent.
  // The comparisons keep a window that became active in the meantime from being cleared.
  if (Reg().active == gone) Reg().active = nullptr;
  if (Reg().focus == gone) Reg().focus = nullptr;
}

// Returns true only when the visible bit really flips, so showing a visible window sends no
// message and tells the listener nothing.
bool ChangeVisibility(HWND hwnd, bool show) {
  bool changed = false;
  Reg().Update(hwnd, [&](WindowRecord& w) {
    const bool visible = (w.style & WS_VISIBLE) != 0;
    if (visible == show) return;
    changed = true;
    if (show) w.style |= WS_VISIBLE;
    else w.style &= ~WS_VISIBLE;
  });
  if (changed) {
    // The message goes out after Update has returned, not from inside its callback, and the window
    // hears of the change before the listener does.
    SendMessageW(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    Notify([&](auto& l) { l.OnWindowShown(hwnd, show); });
  }
  return changed;
}

}  // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD code) { t_lastError = code; }
DWORD GetCurrentThreadId() { return ThisThread(); }
DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) return 0;
  // The extended structure is filled by position, so the order must match its fields. The last
  // one, the small icon, has no counterpart in the plain structure and stays null.
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                 wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassExW(&ex);
}

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || !wc->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ATOM atom = Reg().RegisterClass(*wc);
  // Every refusal by the registry is reported as a class that already exists.
  if (!atom) SetLastError(ERROR_CLASS_ALREADY_EXISTS);
  return atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  // The instance is ignored, as classes are found by name alone.
  return className && Reg().UnregisterClass(className) ? TRUE : FALSE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* out) {
  if (!className) return FALSE;
  auto wc = Reg().FindClass(className);
  if (!wc) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // A null output pointer is allowed and turns the call into a test for whether the class exists.
  if (out) *out = *wc;
  return TRUE;
}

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
  // A message-only window is made as a window with neither parent nor owner.
  if (parent == HWND_MESSAGE) parent = nullptr;
  // A default x also discards the given y, and a default width also discards the given height. The
  // second case gives a window of 640 by 480.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) width = 640, height = 480;
  // The record is filled completely before Add, so other threads never find a half-built window in
  // the registry.
  WindowRecord rec;
  rec.threadId = ThreadQueue::Current().threadId();
  rec.queue = ThreadQueue::Current().shared_from_this();
  rec.proc = wc->lpfnWndProc;
  rec.className = className;
  rec.classStyle = wc->style;
  // The visible bit is held back until the creation messages are done. ShowWindow at the end then
  // finds a hidden window, and so WM_SHOWWINDOW is sent and the listener is told.
  rec.style = style & ~WS_VISIBLE;
  rec.exStyle = exStyle;
  rec.rect = RECT{x, y, x + width, y + height};
  rec.normalRect = rec.rect;
  rec.instance = instance;
  rec.menu = menu;
  rec.text = windowName ? windowName : u"";  // a display mirroring the window reads it at once
  if (style & WS_CHILD) {
    if (!Reg().Exists(parent)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    rec.parent = parent;
  } else if (parent && parent != Desktop()) {
    // The owner of a top-level window is the top-level ancestor of the window given.
    HWND owner = parent;
    // Climbs while the window is a child with a parent. Given a button in a panel in a frame, the
    // steps are button, panel, frame, and the frame becomes the owner. A handle without a local
    // record ends the loop at once and is kept as given.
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
  // Child windows are left out of the z-order list, which holds top-level windows.
  if (!(style & WS_CHILD)) Reg().PlaceInZOrder(hwnd, (exStyle & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_TOP);
  // The class library's object is attached before anything, the display included, sends a message.
  if (t_createHook) t_createHook(hwnd);
  Notify([&](auto& l) { l.OnWindowCreated(hwnd); });

  // The fields run height, width, y, x, the reverse of the argument order. Sizes and position
  // already have their defaults resolved, while the style is the caller's own, including the
  // visible bit that the record lacks.
  CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                   className, exStyle};
  // A window procedure refuses creation by returning zero here or -1 from WM_CREATE. In both cases
  // the window goes through the full DestroyWindow sequence, so it still receives WM_DESTROY and
  // WM_NCDESTROY.
  if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // A handler may have destroyed the window itself, so the handle is tested again after each round
  // of messages.
  if (!IsWindow(hwnd)) return nullptr;
  if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  // A new snapshot is taken because the WM_CREATE handler may have moved or resized the window.
  if (auto w = Reg().Snapshot(hwnd)) SendSizeAndMove(hwnd, *w, 0);
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  auto rec = Reg().Snapshot(hwnd);
  if (!rec) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Only the thread that created a window may destroy it, which keeps its last messages on its own
  // thread.
  if (rec->threadId != ThisThread()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Handlers called below may ask to destroy the same window again. The flag makes such a nested
  // call return at once instead of running the sequence twice.
  if (rec->destroying) return FALSE;
  Reg().Update(hwnd, [](WindowRecord& w) { w.destroying = true; });

  // The window is hidden first, while it can still take messages and its owner can still be found
  // for activation.
  if (rec->style & WS_VISIBLE) {
    ChangeVisibility(hwnd, false);
    if (GetActiveWindow() == hwnd) ActivateNextAfter(hwnd);
  }
  // Owned windows go before their owner gets WM_DESTROY. Those of other threads are skipped, since
  // DestroyWindow would refuse them.
  for (HWND owned : Reg().OwnedWindows(hwnd))
    if (Reg().IsOwnedBy(owned, ThisThread())) DestroyWindow(owned);
  // The window hears WM_DESTROY while its children still exist, so its handler can still read from
  // them. WM_NCDESTROY follows the children and is its last message in the destroy sequence
  // proper.
  SendMessageW(hwnd, WM_DESTROY, 0, 0);
  for (HWND child : Reg().ChildWindows(hwnd)) DestroyWindow(child);
  SendMessageW(hwnd, WM_NCDESTROY, 0, 0);

  // The clean-up runs before Remove because ReleaseCapture sends a message to the window, and the
  // listener may still want to look up its record.
  if (GetCapture() == hwnd) ReleaseCapture();
  ThreadQueue::Current().ForgetWindow(hwnd);
  Notify([&](auto& l) { l.OnWindowDestroyed(hwnd); });
  Reg().Remove(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  if (!hwnd) return FALSE;
  if (hwnd == Desktop() || Reg().Exists(hwnd)) return TRUE;
  // Local answers come first, so another process is asked only about handles that cannot be ours.
  if (!IsForeign(hwnd)) return FALSE;
  return RemoteWindows::Instance().Query(hwnd) ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  if (auto rec = Reg().Snapshot(hwnd)) {
    if (processId) *processId = static_cast<DWORD>(getpid());
    return rec->threadId;
  }
  if (IsForeign(hwnd)) {
    if (auto info = RemoteWindows::Instance().Query(hwnd)) {
      if (processId) *processId = info->processId;
      return info->threadId;
    }
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  // On failure the process id is set to 0 as well, so the caller does not read a stale value.
  if (processId) *processId = 0;
  return 0;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // A null name keeps the text that CreateWindowExW put in the record.
      if (cs && cs->lpszName) Reg().Update(hwnd, [&](WindowRecord& w) { w.text = cs->lpszName; });
      return TRUE;
    }
    // Closing destroys the window only if its procedure passes WM_CLOSE on to here, so a procedure
    // that keeps the message keeps the window.
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT: {
      auto* text = reinterpret_cast<LPCWSTR>(lParam);
      // Null text empties the title. The listener is told after the store, so it reads the new
      // text.
      Reg().Update(hwnd, [&](WindowRecord& w) { w.text = text ? text : u""; });
      Notify([&](auto& l) { l.OnWindowTextChanged(hwnd); });
      return TRUE;
    }
    case WM_GETTEXT: {
      auto rec = Reg().Snapshot(hwnd);
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      if (!rec || !out || wParam == 0) return 0;
      // The count in wParam includes the terminator. With wParam 5 and the text "Window", n is 4,
      // "Wind" is copied, the zero goes to index 4 and 4 is returned. The earlier test for 0 keeps
      // the subtraction from wrapping.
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
      // WM_SIZE and WM_MOVE after SetWindowPos come from here, so a procedure that handles this
      // message without passing it on gets neither. The flags leave out the part that did not
      // change.
      if (pos && rec) SendSizeAndMove(hwnd, *rec, pos->flags);
      return 0;
    }
    case WM_ACTIVATE:
      // Activation brings the keyboard focus along, except for a minimized window.
      if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd)) SetFocus(hwnd);
      return 0;
    case WM_PAINT: {
      std::function<void(HWND)> validate;
      {
        // The handler is copied under the lock and called outside it, so painting does not hold up
        // other threads that need the registry.
        std::lock_guard<std::recursive_mutex> lock(Reg().mu);
        validate = Reg().validate;
      }
      if (validate) validate(hwnd);
      return 0;
    }
    case WM_SETICON: {
      HICON previous = nullptr;
      Reg().Update(hwnd, [&](WindowRecord& w) {
        HICON& slot = wParam == 1 ? w.iconBig : w.iconSmall;  // ICON_BIG; ICON_SMALL and ICON_SMALL2 are small
        previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
      });
      Notify([&](auto& l) { l.OnWindowIconChanged(hwnd); });
      // The old handle goes back to the sender and is not freed here.
      return reinterpret_cast<LRESULT>(previous);
    }
    case WM_MOUSEACTIVATE:
      return 1;  // MA_ACTIVATE
    case WM_NCHITTEST:
      return 1;  // HTCLIENT
    case WM_SYSKEYDOWN:
      // The close is posted, not sent, so the key handler returns before the window can go away.
      // It comes back as WM_SYSCOMMAND, then WM_CLOSE, and then ends in DestroyWindow by default.
      if (wParam == VK_F4) PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits may carry extra information and are dropped: 0xF063 becomes 0xF060 and
      // matches SC_CLOSE.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;
      }
      return 0;
    default:
      return 0;
  }
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  auto rec = Reg().Snapshot(hwnd);
  if (!rec) {
    // For a window of another process only the two style words can be read. Other indexes fail as
    // an invalid handle.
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

// Swaps one value and returns the old one. An old value of 0 looks the same as a failure. Style
// bits are stored as given, with no message and no word to the listener, unlike changes made
// through ShowWindow or EnableWindow.
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  LONG_PTR old = 0;
  bool known = true;
  // Reading the old value and writing the new one happen in a single Update, so they belong
  // together.
  bool ok = Reg().Update(hwnd, [&](WindowRecord& w) {
    switch (index) {
      case GWL_STYLE: old = static_cast<LONG_PTR>(w.style); w.style = static_cast<DWORD>(value); break;
      case GWL_EXSTYLE: old = static_cast<LONG_PTR>(w.exStyle); w.exStyle = static_cast<DWORD>(value); break;
      case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w.proc);
        w.proc = reinterpret_cast<WNDPROC>(value);
        break;
      case GWLP_USERDATA: old = w.userData; w.userData = value; break;
      case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w.instance);
        w.instance = reinterpret_cast<HINSTANCE>(value);
        break;
      default: known = false;
    }
  });
  // A missing window is reported as a bad handle, and a window found with an unknown index as a
  // bad parameter.
  if (!ok || !known) SetLastError(ok ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
  return old;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int size) {
  auto rec = Reg().Snapshot(hwnd);
  if (!rec || !buffer || size <= 0) return 0;
  // One place is kept for the terminator: size 4 and the name "Button" give "But" and a return of
  // 3. The test for a size of zero or less above keeps size - 1 from going negative.
  size_t n = std::min<size_t>(rec->className.size(), static_cast<size_t>(size - 1));
  std::copy_n(rec->className.data(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

// The result says whether the window was visible before the call, not whether the call worked.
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
    // The change runs on the window's own thread and the caller waits for it, which is why the
    // lambda can write to a local by reference.
    platform::RunOnWindowThread(hwnd, [&] { was = ShowWindow(hwnd, cmd); });
    return was;
  }
  // The snapshot keeps the state from before the change. The return value and the state comparison
  // near the end both depend on it.
  const bool wasVisible = (rec->style & WS_VISIBLE) != 0;
  bool activate = false;
  switch (cmd) {
    case SW_HIDE:
      ChangeVisibility(hwnd, false);
      if (GetActiveWindow() == hwnd) ActivateNextAfter(hwnd);
      return wasVisible;
    case SW_MAXIMIZE: {
      RECT screen;
      {
        std::lock_guard<std::recursive_mutex> lock(Reg().mu);
        screen = Reg().screen;
      }
      Reg().Update(hwnd, [&](WindowRecord& w) {
        // The normal rect is saved only when leaving the normal state. Maximizing a minimized or
        // already maximized window would otherwise overwrite the place to go back to.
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
      // Minimizing changes only the state bits. The rect keeps its size and place, so WM_SIZE
      // reports SIZE_MINIMIZED with the old dimensions and WM_MOVE is left out.
      Reg().Update(hwnd, [&](WindowRecord& w) {
        if (!(w.style & (WS_MAXIMIZE | WS_MINIMIZE))) w.normalRect = w.rect;
        w.style = (w.style | WS_MINIMIZE) & ~WS_MAXIMIZE;
      });
      if (auto w = Reg().Snapshot(hwnd)) SendSizeAndMove(hwnd, *w, SWP_NOMOVE);
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL: {
      bool restored = false;
      // A window maximized from {100, 50, 740, 530} gets exactly that rect back. A window in the
      // normal state keeps its rect and is sent no size or move message.
      Reg().Update(hwnd, [&](WindowRecord& w) {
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
    case SW_SHOW:
      activate = true;
      break;
    default:  // SW_SHOWNA, SW_SHOWNOACTIVATE
      break;
  }
  // As with the other state changes, the size messages come before the window is made visible, so
  // it can lay itself out first.
  if (cmd == SW_MAXIMIZE) {
    if (auto w = Reg().Snapshot(hwnd)) {
      Notify([&](auto& l) { l.OnWindowMoved(hwnd); });
      SendSizeAndMove(hwnd, *w, 0);
    }
  }
  // Every command except SW_HIDE gets here, so a minimized window also has its visible bit set.
  ChangeVisibility(hwnd, true);
  if (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) Notify([&](auto& l) { l.OnWindowMoved(hwnd); });
  // The listener hears of a state change only if the maximized or minimized bits differ from those
  // before the call, so a plain SW_SHOW is silent here.
  if (auto now = Reg().Snapshot(hwnd);
      now && (now->style & (WS_MAXIMIZE | WS_MINIMIZE)) != (rec->style & (WS_MAXIMIZE | WS_MINIMIZE)))
    Notify([&](auto& l) { l.OnWindowStateChanged(hwnd); });
  // Activation comes last, when the window is already visible, and child windows are never
  // activated.
  if (activate && IsTopLevel(*rec)) SetActiveWindow(hwnd);
  return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
  if (auto rec = Reg().Snapshot(hwnd)) {
    if (!(rec->style & WS_VISIBLE)) return FALSE;
    // A child counts as visible only if every window up its parent chain is visible too. A hidden
    // owner has no such effect on a top-level window.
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

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (IsForeign(hwnd)) return RemoteWindows::Instance().SetPos(hwnd, insertAfter, x, y, cx, cy, flags);
  auto rec = Reg().Snapshot(hwnd);
  if (!rec) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (rec->threadId != ThisThread()) {
    BOOL ok = FALSE;
    // Runs the whole call again on the window's thread and waits. If that thread is gone, ok stays
    // FALSE.
    platform::RunOnWindowThread(hwnd, [&] { ok = SetWindowPos(hwnd, insertAfter, x, y, cx, cy, flags); });
    return ok;
  }
  WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
  // Values the caller asked to ignore are replaced with the current ones, so the
  // WM_WINDOWPOSCHANGING handler sees the real geometry and not filler zeros.
  if (pos.flags & SWP_NOMOVE) pos.x = rec->rect.left, pos.y = rec->rect.top;
  if (pos.flags & SWP_NOSIZE) pos.cx = rec->rect.right - rec->rect.left, pos.cy = rec->rect.bottom - rec->rect.top;
  // The handler may edit the structure in place, so everything about position and size below works
  // from pos and not from the arguments.
  SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  // Parts that turn out equal to the present rect are marked unchanged. A call with the same
  // origin but a new size then leads to WM_SIZE without WM_MOVE.
  if (pos.x == rec->rect.left && pos.y == rec->rect.top) pos.flags |= SWP_NOMOVE;
  if (pos.cx == rec->rect.right - rec->rect.left && pos.cy == rec->rect.bottom - rec->rect.top)
    pos.flags |= SWP_NOSIZE;
  const bool geometry = !(pos.flags & SWP_NOMOVE) || !(pos.flags & SWP_NOSIZE);
  Reg().Update(hwnd, [&](WindowRecord& w) {
    w.rect = RECT{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    // While the window is maximized or minimized, the saved normal rect is left alone so that a
    // later restore still has it.
    if (!(w.style & (WS_MAXIMIZE | WS_MINIMIZE))) w.normalRect = w.rect;
    if (!(pos.flags & SWP_NOZORDER)) {
      // Only these two special values change the topmost bit. Any other position leaves it as it
      // is.
      if (insertAfter == HWND_TOPMOST) w.exStyle |= WS_EX_TOPMOST;
      if (insertAfter == HWND_NOTOPMOST) w.exStyle &= ~WS_EX_TOPMOST;
    }
  });
  if (!(pos.flags & SWP_NOZORDER) && IsTopLevel(*rec)) {
    Reg().PlaceInZOrder(hwnd, insertAfter);
    Notify([&](auto& l) { l.OnWindowZOrder(hwnd); });
  }
  if (geometry) Notify([&](auto& l) { l.OnWindowMoved(hwnd); });
  if (pos.flags & SWP_SHOWWINDOW) ChangeVisibility(hwnd, true);
  if (pos.flags & SWP_HIDEWINDOW) {
    ChangeVisibility(hwnd, false);
    if (GetActiveWindow() == hwnd) ActivateNextAfter(hwnd);
  }
  // Sent after geometry, z-order and visibility are settled, so the handler sees the final state.
  SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  // Activation needs the show flag too, so a plain move or a change of z-order never activates the
  // window.
  if (!(pos.flags & SWP_NOACTIVATE) && (pos.flags & SWP_SHOWWINDOW) && IsTopLevel(*rec)) SetActiveWindow(hwnd);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  // The repaint argument is ignored, and z-order and activation stay as they are.
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (!rect) return FALSE;
  // The desktop has no record of its own, so its rect is the stored screen.
  if (hwnd == Desktop()) {
    std::lock_guard<std::recursive_mutex> lock(Reg().mu);
    *rect = Reg().screen;
    return TRUE;
  }
  // ScreenRect gives screen coordinates, which matters for children because their records hold
  // positions within the parent.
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

// The client area is the whole window moved to the origin, with no room taken for borders or a
// title bar. A window at {100, 50, 740, 530} gives {0, 0, 640, 480}.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
  RECT r;
  if (!rect || !GetWindowRect(hwnd, &r)) return FALSE;
  *rect = RECT{0, 0, r.right - r.left, r.bottom - r.top};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  RECT r;
  if (!pt || !GetWindowRect(hwnd, &r)) return FALSE;
  // The window's top left corner is also the client origin, so adding it is enough: (10, 20) in a
  // window at (100, 50) becomes (110, 70).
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

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  bool wasDisabled = false, changed = false;
  if (!Reg().Update(hwnd, [&](WindowRecord& w) {
        wasDisabled = (w.style & WS_DISABLED) != 0;
        // The state changes when a disabled window is enabled or an enabled one is disabled, which
        // is when both values are equal. The cast makes any nonzero argument count as true.
        changed = wasDisabled == static_cast<bool>(enable);
        if (enable) w.style &= ~WS_DISABLED;
        else w.style |= WS_DISABLED;
      }))
    return FALSE;
  if (changed) {
    // A window being disabled gives up the focus before it hears WM_ENABLE.
    if (!enable && GetFocus() == hwnd) SetFocus(nullptr);
    SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  }
  // The result is the earlier state, nonzero if the window was disabled, and not a sign of
  // success.
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  auto rec = Reg().Snapshot(hwnd);
  return rec && !(rec->style & WS_DISABLED) ? TRUE : FALSE;
}

HWND GetParent(HWND hwnd) {
  auto rec = Reg().Snapshot(hwnd);
  if (!rec) return nullptr;
  if (rec->style & WS_CHILD) return rec->parent;
  // The owner is reported only for popups. A plain overlapped window gives null even when it has
  // one.
  if (rec->style & WS_POPUP) return rec->owner;
  return nullptr;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  auto rec = Reg().Snapshot(hwnd);
  if (!rec) return nullptr;
  return cmd == GW_OWNER ? rec->owner : nullptr;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  // Climbs the parent chain and stops at the first window that is not a child. A window is not its
  // own child, and ownership does not count.
  while (auto rec = Reg().Snapshot(hwnd)) {
    if (!(rec->style & WS_CHILD) || !rec->parent) return FALSE;
    if (rec->parent == parent) return TRUE;
    hwnd = rec->parent;
  }
  return FALSE;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!Reg().Exists(hwnd)) return FALSE;
  // The text travels as a message, so a window procedure can keep it elsewhere or refuse it. What
  // DefWindowProcW stores is only the default.
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size) {
  if (!buffer || size <= 0 || !Reg().Exists(hwnd)) return 0;
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd) { return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

HWND SetFocus(HWND hwnd) {
  if (hwnd && !Reg().Exists(hwnd)) return nullptr;
  HWND old;
  {
    // The new focus is stored before the messages go out, so handlers that call GetFocus see it.
    // The lock is released first because sending may wait for another thread, which may itself
    // need the lock.
    std::lock_guard<std::recursive_mutex> lock(Reg().mu);
    old = Reg().focus;
    if (old == hwnd) return old;
    Reg().focus = hwnd;
  }
  if (old && Reg().Exists(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // Tested again because the WM_KILLFOCUS handler may have destroyed the window that was to get
  // the focus.
  if (hwnd && Reg().Exists(hwnd)) SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  std::lock_guard<std::recursive_mutex> lock(Reg().mu);
  return Reg().focus;
}

HWND SetActiveWindow(HWND hwnd) {
  if (hwnd && !Reg().Exists(hwnd)) return nullptr;
  HWND old;
  {
    std::lock_guard<std::recursive_mutex> lock(Reg().mu);
    old = Reg().active;
    if (old == hwnd) return old;
    Reg().active = hwnd;
    // Clearing the active window leaves the foreground window unchanged, so the two can differ.
    if (hwnd) Reg().foreground = hwnd;
  }
  if (old && Reg().Exists(old))
    SendMessageW(old, WM_ACTIVATE, MAKELONG(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
  if (hwnd && Reg().Exists(hwnd)) {
    // The window is raised before WM_ACTIVATE, whose default handling then moves the focus to it.
    // Repeating the call for the active window returned early and does not raise it.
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
  // The zeros are unused because both flags replace them with current values. Without
  // SWP_SHOWWINDOW the window is raised but not activated.
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

HWND GetDesktopWindow() { return Desktop(); }

HWND SetCapture(HWND hwnd) {
  HWND old;
  {
    std::lock_guard<std::recursive_mutex> lock(Reg().mu);
    old = Reg().capture;
    Reg().capture = hwnd;
  }
  // A window that takes the capture again is not told that it lost it. The message is sent outside
  // the lock, as its handler may run on another thread.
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

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL) {
  if (!Reg().Exists(hwnd)) return FALSE;
  // Nothing is painted here. The area is only passed to the listener, and the erase argument is
  // ignored.
  Notify([&](auto& l) { l.OnWindowInvalidated(hwnd, rect); });
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  if (!Reg().Exists(hwnd)) return FALSE;
  std::function<void(HWND)> paintNow;
  {
    // The handler is copied so that painting starts only after the lock is released.
    std::lock_guard<std::recursive_mutex> lock(Reg().mu);
    paintNow = Reg().paintNow;
  }
  if (paintNow) paintNow(hwnd);
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  // Visits each child before that child's own children. A false from the callback passes up
  // through all levels and ends the whole walk, yet the function still returns TRUE.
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

HWND ChildWindowFromPoint(HWND parent, POINT point) {
  if (!Reg().Exists(parent)) return nullptr;
  RECT client{};
  GetClientRect(parent, &client);
  // The point is in the parent's client coordinates, and the right and bottom edges lie outside.
  if (point.x < client.left || point.y < client.top || point.x >= client.right || point.y >= client.bottom)
    return nullptr;
  // The last-made child lies on top.
  auto children = Reg().ChildWindows(parent);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto rec = Reg().Snapshot(*it);
    // Hidden children let the point through to whatever is below them. Only direct children are
    // tested, and the parent itself is the answer if none is hit.
    if (!rec || !(rec->style & WS_VISIBLE)) continue;
    const RECT& r = rec->rect;
    if (point.x >= r.left && point.y >= r.top && point.x < r.right && point.y < r.bottom) return *it;
  }
  return parent;
}
BOOL FlashWindow(HWND hwnd, BOOL) { return Reg().Exists(hwnd) ? TRUE : FALSE; }

int GetSystemMetrics(int index) {
  std::lock_guard<std::recursive_mutex> lock(Reg().mu);
  const RECT& s = Reg().screen;
  switch (index) {
    case SM_CXSCREEN: return s.right - s.left;
    case SM_CYSCREEN: return s.bottom - s.top;
    default: return 0;
  }
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Without a window the message goes to the calling thread's own queue.
  if (!hwnd) return PostThreadMessageW(ThisThread(), msg, wParam, lParam);
  if (auto queue = Reg().QueueOf(hwnd)) {
    queue->Post(MSG{hwnd, msg, wParam, lParam, 0, {0, 0}});
    return TRUE;
  }
  if (Reg().Exists(hwnd)) return FALSE;  // its thread has ended
  if (IsForeign(hwnd)) return RemoteWindows::Instance().Post(hwnd, msg, wParam, lParam) ? TRUE : FALSE;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return FALSE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto queue = threadId == ThisThread() ? ThreadQueue::Current().shared_from_this() : ThreadQueue::Find(threadId);
  if (!queue) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Thread messages carry a null window and DispatchMessageW drops them, so the message loop has
  // to pick them out itself.
  queue->Post(MSG{nullptr, msg, wParam, lParam, 0, {0, 0}});
  return TRUE;
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A window of the calling thread has its procedure called directly, ahead of anything still
  // waiting in the queue.
  if (WNDPROC proc = Reg().ProcIfOwnedBy(hwnd, ThisThread())) return CallWindowProcW(proc, hwnd, msg, wParam, lParam);
  auto rec = Reg().Snapshot(hwnd);
  if (rec) {
    if (rec->threadId == ThisThread()) return CallWindowProcW(rec->proc, hwnd, msg, wParam, lParam);
    LRESULT result = 0;
    // There is no time limit, so the caller waits until the other thread answers. If the message
    // cannot be delivered, the result stays 0, just like an answer of 0.
    SendToThread(*rec, msg, wParam, lParam, 0, &result);
    return result;
  }
  if (IsForeign(hwnd)) return RemoteWindows::Instance().Send(hwnd, msg, wParam, lParam, 0, nullptr).value_or(0);
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return 0;
}

// The return value only says whether an answer came. The answer itself goes through result, which
// is zeroed first so that it is defined on failure.
LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT, UINT timeoutMs,
                            DWORD_PTR* result) {
  if (result) *result = 0;
  auto rec = Reg().Snapshot(hwnd);
  if (rec) {
    LRESULT r = 0;
    if (rec->threadId == ThisThread()) {
      // On the same thread the time limit has no effect, since the call simply runs to its end.
      r = CallWindowProcW(rec->proc, hwnd, msg, wParam, lParam);
    } else {
      // SendToThread takes a point in time and reads 0 as no limit. At 5000 ms a timeout of 200
      // gives 5200, and a timeout of 0 is raised to 1 ms.
      const uint64_t deadline = platform::MonotonicMs() + (timeoutMs ? timeoutMs : 1);
      if (!SendToThread(*rec, msg, wParam, lParam, deadline, &r)) return 0;
    }
    if (result) *result = static_cast<DWORD_PTR>(r);
    return 1;
  }
  if (IsForeign(hwnd)) {
    bool timedOut = false;
    auto r = RemoteWindows::Instance().Send(hwnd, msg, wParam, lParam, timeoutMs ? timeoutMs : 1, &timedOut);
    if (!r) {
      SetLastError(timedOut ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (result) *result = static_cast<DWORD_PTR>(*r);
    return 1;
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return 0;
}

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  // This -1 is nonzero like an ordinary message, so loops should test for a result greater than
  // zero.
  if (!msg) return -1;
  return ThreadQueue::Current().Get(msg, platform::win::MessageFilter{hwnd, filterMin, filterMax}) ? TRUE : FALSE;
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  MSG scratch;
  // The local structure lets a caller pass null just to learn whether a message is waiting.
  return ThreadQueue::Current().Peek(msg ? msg : &scratch, platform::win::MessageFilter{hwnd, filterMin, filterMax},
                                     removeFlags)
             ? TRUE
             : FALSE;
}

// Keys arrive with their characters from the display already; there is nothing to translate.
BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  // A timer with a callback carries it in lParam and skips the window procedure. If its window is
  // gone or belongs to another thread, the callback is not called.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    if (!msg->hwnd || Reg().IsOwnedBy(msg->hwnd, ThisThread())) proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  // A message still queued for a window that has since been destroyed finds no procedure and is
  // dropped.
  WNDPROC proc = Reg().ProcIfOwnedBy(msg->hwnd, ThisThread());
  return proc ? CallWindowProcW(proc, msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

void PostQuitMessage(int exitCode) { ThreadQueue::Current().PostQuit(exitCode); }

BOOL WaitMessage() {
  ThreadQueue::Current().WaitForMessage();
  return TRUE;
}

BOOL InSendMessage() { return platform::win::CurrentSentMessage() ? TRUE : FALSE; }

DWORD GetMessageTime() { return ThreadQueue::Current().lastMessageTime(); }

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  if (!hwnd) return ThreadQueue::Current().SetTimer(nullptr, id, elapseMs, proc);
  auto rec = Reg().Snapshot(hwnd);
  if (!rec) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // The timer goes to the queue of the thread that owns the window, whichever thread asked for it.
  // KillTimer looks in the same place.
  auto queue = ThreadQueue::Find(rec->threadId);
  if (!queue) return 0;
  UINT_PTR r = queue->SetTimer(hwnd, id, elapseMs, proc);
  // Zero is how this function reports failure, so a zero id from the queue is returned as 1.
  return r ? r : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  if (!hwnd) return ThreadQueue::Current().KillTimer(nullptr, id) ? TRUE : FALSE;
  auto rec = Reg().Snapshot(hwnd);
  if (!rec) return FALSE;
  auto queue = ThreadQueue::Find(rec->threadId);
  return queue && queue->KillTimer(hwnd, id) ? TRUE : FALSE;
}

namespace platform {

DWORD CurrentSenderProcessId() {
  // While a sent message is being handled this is the sender's process. At other times it is our
  // own.
  if (auto* sent = win::CurrentSentMessage()) return sent->senderProcessId;
  return static_cast<DWORD>(getpid());
}

// Only stores the rect. Windows that are already maximized keep their size until they are
// maximized again.
void SetScreenRect(const RECT& rect) {
  std::lock_guard<std::recursive_mutex> lock(Reg().mu);
  Reg().screen = rect;
}

bool RunOnWindowThread(HWND hwnd, const std::function<void()>& fn) {
  auto rec = Reg().Snapshot(hwnd);
  if (!rec) return false;
  if (rec->threadId == ThisThread()) {
    fn();
    return true;
  }
  auto target = ThreadQueue::Find(rec->threadId);
  if (!target) return false;
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->senderProcessId = static_cast<DWORD>(getpid());
  // Holding fn by reference works only because the wait below has no time limit. With a deadline
  // the caller could return while the other thread still had to call it.
  sent->call = [&fn] {
    fn();
    return LRESULT{0};
  };
  auto& self = ThreadQueue::Current();
  sent->replyQueue = self.shared_from_this();
  target->Deliver(sent);
  self.WaitForReply(*sent, 0);
  return sent->delivered;
}

// DefWindowProcW calls the first handler on WM_PAINT and UpdateWindow calls the second. An empty
// function turns that step off.
void SetPaintHandlers(std::function<void(HWND)> validate, std::function<void(HWND)> paintNow) {
  std::lock_guard<std::recursive_mutex> lock(Reg().mu);
  Reg().validate = std::move(validate);
  Reg().paintNow = std::move(paintNow);
}

void GetWindowIcons(HWND hwnd, HICON* big, HICON* small) {
  auto rec = Reg().Snapshot(hwnd);
  // Either pointer may be null, and an unknown window gives null icons.
  if (big) *big = rec ? rec->iconBig : nullptr;
  if (small) *small = rec ? rec->iconSmall : nullptr;
}

// Affects only windows made later on the calling thread. An empty function removes the hook.
void SetThreadCreateWindowHook(std::function<void(HWND)> hook) { t_createHook = std::move(hook); }

// The source belongs to the calling thread's queue, so it has to be removed from the same thread.
void AddMessageLoopSource(int fd, std::function<void()> onReadable) {
  win::ThreadQueue::Current().AddSource(fd, std::move(onReadable));
}

void RemoveMessageLoopSource(int fd) { win::ThreadQueue::Current().RemoveSource(fd); }

void SetWindowChangeListener(WindowChangeListener* listener) {
  std::lock_guard<std::recursive_mutex> lock(Reg().mu);
  // Only the pointer is kept, so the listener must stay alive until another one or null is set.
  Reg().listener = listener;
}

void EnumTopLevelWindows(const std::function<void(HWND)>& fn) {
  for (HWND h : Reg().ZOrder()) fn(h);
}

// Records the position for GetCursorPos and sends no mouse message.
void SetCursorPosition(POINT screenPoint) {
  std::lock_guard<std::recursive_mutex> lock(Reg().mu);
  Reg().cursor = screenPoint;
}

}  // namespace platform
