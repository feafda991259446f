// What the window calls share: the registry, the calling thread, the desktop handle, foreign
// handles, change notices, and the visibility steps that creation, placement and destruction take.
#pragma once

#include <functional>

#include "platform/win/handle_space.h"
#include "platform/win/thread_queue.h"
#include "platform/win/window_registry.h"
#include "platform/win/wstr.h"

namespace platform::win::detail {

inline WindowRegistry& Reg() {
  return WindowRegistry::Instance();
}

inline DWORD ThisThread() {
  return CurrentThreadId();
}

inline HWND Desktop() {
  return U32ToHandle(HandleSpace::kDesktopHandle);
}

// A handle that no local window has and that belongs to another process's handle blocks.
inline bool IsForeign(HWND hwnd) {
  if (!hwnd || hwnd == Desktop() || Reg().Exists(hwnd)) return false;
  return !HandleSpace::Instance().IsOurs(HandleToU32(hwnd));
}

inline void Notify(const std::function<void(WindowChangeListener&)>& fn) {
  if (auto* l = Reg().listener) fn(*l);
}

inline bool IsTopLevel(const WindowRecord& w) {
  return (w.style & WS_CHILD) == 0;
}

// WM_SIZE and WM_MOVE for what `flags` says changed.
void SendSizeAndMove(HWND hwnd, const WindowRecord& w, UINT flags);
void ActivateNextAfter(HWND gone);
// Returns whether the visibility changed. `activating`: the window is shown to be activated next.
bool ChangeVisibility(HWND hwnd, bool show, bool activating = false);

}  // namespace platform::win::detail
