// The windows and window classes of this process.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/thread_queue.h"
#include "platform/win/window.h"

namespace platform::win {

struct WindowRecord {
  HWND hwnd = nullptr;
  DWORD threadId = 0;
  std::weak_ptr<ThreadQueue> queue;
  WNDPROC proc = nullptr;
  std::u16string className;
  UINT classStyle = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect{};  // screen coordinates for top-level windows, parent-client coordinates for children
  HWND parent = nullptr;
  HWND owner = nullptr;
  std::u16string text;
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  HMENU menu = nullptr;
  RECT normalRect{};  // where a maximised or minimised window returns to
  HICON iconBig = nullptr;
  HICON iconSmall = nullptr;
  bool destroying = false;
};

class WindowRegistry {
 public:
  static WindowRegistry& Instance();

  ATOM RegisterClass(const WNDCLASSEXW& wc);
  bool UnregisterClass(const std::u16string& name);
  std::optional<WNDCLASSEXW> FindClass(const std::u16string& name) const;

  HWND Add(WindowRecord record);
  void Remove(HWND hwnd);
  bool Exists(HWND hwnd) const;
  std::optional<WindowRecord> Snapshot(HWND hwnd) const;
  // Runs `fn` on the live record under the registry lock; false when the window is unknown.
  bool Update(HWND hwnd, const std::function<void(WindowRecord&)>& fn);
  WNDPROC ProcIfOwnedBy(HWND hwnd, DWORD threadId) const;
  // Changes whenever a window is added, removed or updated: what was looked up under an unchanged
  // generation still holds.
  uint64_t generation() const { return generation_.load(std::memory_order_acquire); }
  bool IsOwnedBy(HWND hwnd, DWORD threadId) const;
  // The queue of the thread that owns the window; null when the window or the thread is gone.
  std::shared_ptr<ThreadQueue> QueueOf(HWND hwnd) const;
  // Whether the window belongs to `threadId`; otherwise its thread's queue as QueueOf gives it
  // (a poster on the window's own thread needs no reference to its queue).
  bool OwnedByOrQueue(HWND hwnd, DWORD threadId, std::shared_ptr<ThreadQueue>* queue) const;

  std::vector<HWND> OwnedWindows(HWND owner) const;
  std::vector<HWND> ChildWindows(HWND parent) const;
  std::vector<HWND> ThreadWindows(DWORD threadId) const;
  // Drops the windows of a thread that ended, without messages.
  void ForgetThread(DWORD threadId);

  // Screen rectangle of any local window.
  std::optional<RECT> ScreenRect(HWND hwnd) const;

  // Z-order of top-level windows, top first. Top-most windows stay above the others.
  void PlaceInZOrder(HWND hwnd, HWND insertAfter);
  std::vector<HWND> ZOrder() const;

  HWND focus = nullptr;
  HWND active = nullptr;
  HWND foreground = nullptr;
  HWND capture = nullptr;
  POINT cursor{0, 0};
  RECT screen{0, 0, 1920, 1080};
  RECT workArea{};  // empty: the whole screen

  WindowChangeListener* listener = nullptr;
  std::function<void(HWND)> validate;
  std::function<void(HWND)> paintNow;
  mutable std::recursive_mutex mu;

 private:
  WindowRegistry() = default;
  std::optional<RECT> ScreenRectLocked(HWND hwnd) const;
  // Moves the windows `owner` owns that lie below it to just above it, keeping their order.
  void LiftOwnedWindowsLocked(HWND owner, int depth = 0);

  std::unordered_map<uint32_t, WindowRecord> windows_;
  std::atomic<uint64_t> generation_{0};
  std::unordered_map<std::u16string, WNDCLASSEXW> classes_;
  std::unordered_map<std::u16string, std::u16string> classNames_;  // keeps the class name alive
  std::vector<HWND> zOrder_;
  ATOM nextAtom_ = 0xC000;
};

}  // namespace platform::win
