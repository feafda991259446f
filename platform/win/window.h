// Windows, message queues, timers: the Win32 user calls the programs make.
#pragma once

#include <functional>

#include "platform/win/messages.h"
#include "platform/win/types.h"

struct WNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
};

struct CREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};

struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};

inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};

// Classes.
ATOM RegisterClassW(const WNDCLASSW* wc);
ATOM RegisterClassExW(const WNDCLASSEXW* wc);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* out);

// Window life.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
int GetClassNameW(HWND hwnd, LPWSTR buffer, int size);

// Geometry, visibility and state.
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
HWND GetParent(HWND hwnd);
HWND GetWindow(HWND hwnd, UINT cmd);
BOOL IsChild(HWND parent, HWND hwnd);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
// Every child and grandchild of `parent`, parents before their children, in creation order.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
// The visible child of `parent` under `point` (client coordinates), or `parent` itself.
HWND ChildWindowFromPoint(HWND parent, POINT point);
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size);
int GetWindowTextLengthW(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
BOOL BringWindowToTop(HWND hwnd);
HWND GetDesktopWindow();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
BOOL GetCursorPos(POINT* pt);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
BOOL FlashWindow(HWND hwnd, BOOL invert);
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
int GetSystemMetrics(int index);
// SPI_GETWORKAREA: the screen less what the desktop keeps for its panels (`param` is a RECT*).
inline constexpr UINT SPI_GETWORKAREA = 0x0030;
BOOL SystemParametersInfoW(UINT action, UINT uiParam, void* param, UINT winIni);

// Messages.
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            DWORD_PTR* result);
BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
void PostQuitMessage(int exitCode);
BOOL WaitMessage();
BOOL InSendMessage();
DWORD GetMessageTime();

// Timers. A null window makes a thread timer whose id is chosen by the system.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
DWORD GetLastError();
void SetLastError(DWORD code);

inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
inline constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
inline constexpr DWORD ERROR_TIMEOUT = 1460;

namespace platform {

// The process that sent the message the calling thread is handling now: the peer's for a message
// sent from another process, ours otherwise.
DWORD CurrentSenderProcessId();

// The screen the display reports (1920 x 1080 when headless).
void SetScreenRect(const RECT& rect);
// The part of the screen the desktop leaves to windows (_NET_WORKAREA); an empty one: the screen.
void SetWorkArea(const RECT& rect);

// Runs `fn` on the thread that owns `hwnd` and waits for it, serving sent messages meanwhile.
// Returns false when the window is gone before `fn` ran.
bool RunOnWindowThread(HWND hwnd, const std::function<void()>& fn);

// A file descriptor the calling thread's message loop watches; `onReadable` runs on that thread
// whenever the descriptor is readable (the display uses it for its connection). Removal takes it
// off the loop that watches it from any thread, and does nothing once that thread's queue is gone
// (a display service torn down while the process ends).
void AddMessageLoopSource(int fd, std::function<void()> onReadable);
void RemoveMessageLoopSource(int fd);

// Called on this thread for every window it creates, after the handle exists and before the
// window's first message (how a class library attaches its window objects).
void SetThreadCreateWindowHook(std::function<void(HWND)> hook);

// Observes window changes so a display can mirror top-level windows. Called on the window's thread.
class WindowChangeListener {
 public:
  virtual ~WindowChangeListener() = default;
  virtual void OnWindowCreated(HWND) {}
  virtual void OnWindowDestroyed(HWND) {}
  // `activating`: shown to be activated at once (a desktop may give it the focus as it maps).
  virtual void OnWindowShown(HWND, bool /*visible*/, bool /*activating*/) {}
  virtual void OnWindowMoved(HWND) {}
  virtual void OnWindowZOrder(HWND) {}
  virtual void OnWindowInvalidated(HWND, const RECT*) {}
  virtual void OnWindowTextChanged(HWND) {}
  virtual void OnWindowActivated(HWND) {}
  virtual void OnCaptureChanged(HWND) {}
  virtual void OnWindowIconChanged(HWND) {}
  virtual void OnWindowStateChanged(HWND) {}  // minimised, maximised or restored
};
void SetWindowChangeListener(WindowChangeListener* listener);

// What painting needs of the drawing layer: marking a window painted (DefWindowProc's WM_PAINT) and
// painting it now (UpdateWindow).
void SetPaintHandlers(std::function<void(HWND)> validate, std::function<void(HWND)> paintNow);

// The icons WM_SETICON gave a window (null where none was given).
void GetWindowIcons(HWND hwnd, HICON* big, HICON* small);

// Top-level windows of this process from the top of the z-order down.
void EnumTopLevelWindows(const std::function<void(HWND)>& fn);

// Where another window's cursor position comes from; the display sets it.
void SetCursorPosition(POINT screenPoint);

}  // namespace platform
