/*
 * Keeps the window records and classes of the process and the stacking order of its top-level
 * windows. Lookups hand out copies, so callers can go on using them after the lock is released; a
 * live record is changed through Update. A window enters with Add, is put in the stacking order
 * separately by PlaceInZOrder, and leaves both through Remove. Add, Remove and Update raise the
 * generation, which lets a cached lookup be checked without locking. `mu` is recursive, so
 * callbacks run under it can call back in.
 */
#include "platform/win/window_registry.h"

#include <algorithm>

#include "platform/win/handle_space.h"
#include "platform/win/wstr.h"

namespace platform::win {

WindowRegistry& WindowRegistry::Instance() {
  static WindowRegistry registry;
  return registry;
}

ATOM WindowRegistry::RegisterClass(const WNDCLASSEXW& wc) {
  if (!wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName)) return 0;
  std::u16string name = wc.lpszClassName;
  std::lock_guard<std::recursive_mutex> lock(mu);
  if (classes_.count(name)) return 0;
  // The stored class must not point at the caller's string, so its name pointer is redirected to
  // this copy. Map nodes do not move on rehash, and UnregisterClass leaves the entry in place, so
  // copies from FindClass keep a readable name.
  classNames_[name] = name;
  WNDCLASSEXW copy = wc;
  copy.lpszClassName = classNames_[name].c_str();
  // The caller's menu name is not copied, so keeping its pointer could leave it dangling.
  copy.lpszMenuName = nullptr;
  classes_[name] = copy;
  return nextAtom_++;
}

bool WindowRegistry::UnregisterClass(const std::u16string& name) {
  std::lock_guard<std::recursive_mutex> lock(mu);
  for (auto& [h, w] : windows_)
    if (w.className == name) return false;
  return classes_.erase(name) > 0;
}

std::optional<WNDCLASSEXW> WindowRegistry::FindClass(const std::u16string& name) const {
  std::lock_guard<std::recursive_mutex> lock(mu);
  auto it = classes_.find(name);
  if (it == classes_.end()) return std::nullopt;
  return it->second;
}

HWND WindowRegistry::Add(WindowRecord record) {
  uint32_t value = HandleSpace::Instance().Allocate();
  if (value == 0) return nullptr;
  record.hwnd = U32ToHandle(value);
  std::lock_guard<std::recursive_mutex> lock(mu);
  windows_[value] = std::move(record);
  generation_.fetch_add(1, std::memory_order_release);
  return U32ToHandle(value);
}

void WindowRegistry::Remove(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> lock(mu);
  windows_.erase(HandleToU32(hwnd));
  generation_.fetch_add(1, std::memory_order_release);
  std::erase(zOrder_, hwnd);
  if (focus == hwnd) focus = nullptr;
  if (active == hwnd) active = nullptr;
  if (foreground == hwnd) foreground = nullptr;
  if (capture == hwnd) capture = nullptr;
}

bool WindowRegistry::Exists(HWND hwnd) const {
  std::lock_guard<std::recursive_mutex> lock(mu);
  return windows_.count(HandleToU32(hwnd)) > 0;
}

std::optional<WindowRecord> WindowRegistry::Snapshot(HWND hwnd) const {
  std::lock_guard<std::recursive_mutex> lock(mu);
  auto it = windows_.find(HandleToU32(hwnd));
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

// `fn` must not remove `hwnd`: the record it holds by reference would be destroyed. The generation
// goes up even if `fn` changes nothing.
bool WindowRegistry::Update(HWND hwnd, const std::function<void(WindowRecord&)>& fn) {
  std::lock_guard<std::recursive_mutex> lock(mu);
  auto it = windows_.find(HandleToU32(hwnd));
  if (it == windows_.end()) return false;
  fn(it->second);
  generation_.fetch_add(1, std::memory_order_release);
  return true;
}

WNDPROC WindowRegistry::ProcIfOwnedBy(HWND hwnd, DWORD threadId) const {
  std::lock_guard<std::recursive_mutex> lock(mu);
  auto it = windows_.find(HandleToU32(hwnd));
  if (it == windows_.end() || it->second.threadId != threadId) return nullptr;
  return it->second.proc;
}

bool WindowRegistry::IsOwnedBy(HWND hwnd, DWORD threadId) const {
  std::lock_guard<std::recursive_mutex> lock(mu);
  auto it = windows_.find(HandleToU32(hwnd));
  return it != windows_.end() && it->second.threadId == threadId;
}

std::shared_ptr<ThreadQueue> WindowRegistry::QueueOf(HWND hwnd) const {
  std::lock_guard<std::recursive_mutex> lock(mu);
  auto it = windows_.find(HandleToU32(hwnd));
  return it == windows_.end() ? nullptr : it->second.queue.lock();
}

// False with `queue` set means another thread's window; false with null means that thread's queue
// is gone. For an unknown window `queue` is not written, so callers should start with it null.
bool WindowRegistry::OwnedByOrQueue(HWND hwnd, DWORD threadId, std::shared_ptr<ThreadQueue>* queue) const {
  std::lock_guard<std::recursive_mutex> lock(mu);
  auto it = windows_.find(HandleToU32(hwnd));
  if (it == windows_.end()) return false;
  if (it->second.threadId == threadId) return true;
  *queue = it->second.queue.lock();
  return false;
}

std::vector<HWND> WindowRegistry::OwnedWindows(HWND owner) const {
  std::lock_guard<std::recursive_mutex> lock(mu);
  std::vector<HWND> out;
  for (auto& [h, w] : windows_)
    if (w.owner == owner) out.push_back(w.hwnd);
  std::sort(out.begin(), out.end());  // creation order
  return out;
}

std::vector<HWND> WindowRegistry::ChildWindows(HWND parent) const {
  std::lock_guard<std::recursive_mutex> lock(mu);
  std::vector<HWND> out;
  for (auto& [h, w] : windows_)
    if (w.parent == parent) out.push_back(w.hwnd);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<HWND> WindowRegistry::ThreadWindows(DWORD threadId) const {
  std::lock_guard<std::recursive_mutex> lock(mu);
  std::vector<HWND> out;
  for (auto& [h, w] : windows_)
    if (w.threadId == threadId) out.push_back(w.hwnd);
  return out;
}

void WindowRegistry::ForgetThread(DWORD threadId) {
  // Walks a copy of the list, as Remove changes the map. The listener is told first, while the
  // record can still be looked up.
  for (HWND h : ThreadWindows(threadId)) {
    if (listener) listener->OnWindowDestroyed(h);
    Remove(h);
  }
}

// Needs `mu` held. Climbs from child to parent, adding each origin: a child at left 10, right 110
// in a top-level window whose left is 100 gives 110 and 210. If the parent is unknown, the child's
// own values are returned.
std::optional<RECT> WindowRegistry::ScreenRectLocked(HWND hwnd) const {
  auto it = windows_.find(HandleToU32(hwnd));
  if (it == windows_.end()) return std::nullopt;
  RECT r = it->second.rect;
  if ((it->second.style & WS_CHILD) && it->second.parent) {
    if (auto parentRect = ScreenRectLocked(it->second.parent)) {
      r.left += parentRect->left;
      r.right += parentRect->left;
      r.top += parentRect->top;
      r.bottom += parentRect->top;
    }
  }
  return r;
}

std::optional<RECT> WindowRegistry::ScreenRect(HWND hwnd) const {
  std::lock_guard<std::recursive_mutex> lock(mu);
  return ScreenRectLocked(hwnd);
}

void WindowRegistry::PlaceInZOrder(HWND hwnd, HWND insertAfter) {
  std::lock_guard<std::recursive_mutex> lock(mu);
  auto it = windows_.find(HandleToU32(hwnd));
  if (it == windows_.end() || (it->second.style & WS_CHILD)) return;
  // Taken out first, so the positions below are counted without it.
  std::erase(zOrder_, hwnd);
  auto isTopmost = [&](HWND h) {
    auto w = windows_.find(HandleToU32(h));
    return w != windows_.end() && (w->second.exStyle & WS_EX_TOPMOST);
  };
  // Read from the stored style, not from `insertAfter`: HWND_TOPMOST alone does not make a window
  // top-most here, so exStyle must be updated before this call.
  const bool topmost = isTopmost(hwnd);
  // First position this window may take: below every top-most window unless it is one.
  size_t band = 0;
  if (!topmost)
    while (band < zOrder_.size() && isTopmost(zOrder_[band])) ++band;
  size_t pos = band;
  if (insertAfter == HWND_BOTTOM) {
    pos = topmost ? band : zOrder_.size();
    if (topmost)
      while (pos < zOrder_.size() && isTopmost(zOrder_[pos])) ++pos;
  } else if (insertAfter != HWND_TOP && insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST) {
    auto after = std::find(zOrder_.begin(), zOrder_.end(), insertAfter);
    // With two top-most windows in front, band is 2. An ordinary window asked to go behind the
    // first of them would get index 1, and max moves it to 2. If `insertAfter` is not in the list,
    // pos stays at band.
    if (after != zOrder_.end()) pos = std::max<size_t>(band, (after - zOrder_.begin()) + 1);
  }
  // Owned windows stay above their owner.
  HWND owner = it->second.owner;
  if (owner) {
    auto o = std::find(zOrder_.begin(), zOrder_.end(), owner);
    // Inserting at the owner's index pushes the owner down one: with pos 4 and the owner at 2, the
    // window takes 2 and the owner moves to 3.
    if (o != zOrder_.end()) pos = std::min<size_t>(pos, o - zOrder_.begin());
  }
  zOrder_.insert(zOrder_.begin() + std::min(pos, zOrder_.size()), hwnd);
  // An owner brought forward takes its owned windows with it, as Windows does.
  LiftOwnedWindowsLocked(hwnd);
}

// With X, O, A, B from the top and only A owned by O, the result is X, A, O, B.
void WindowRegistry::LiftOwnedWindowsLocked(HWND owner, int depth) {
  if (depth > 16) return;  // owner chains are short; a cycle must not recurse for ever
  auto o = std::find(zOrder_.begin(), zOrder_.end(), owner);
  if (o == zOrder_.end()) return;
  std::vector<HWND> lifted;
  for (auto i = o + 1; i != zOrder_.end(); ++i) {
    auto w = windows_.find(HandleToU32(*i));
    if (w != windows_.end() && w->second.owner == owner && *i != owner) lifted.push_back(*i);
  }
  if (lifted.empty()) return;
  for (HWND h : lifted) std::erase(zOrder_, h);
  // The owner is searched for again, as the erasures have invalidated `o`.
  zOrder_.insert(std::find(zOrder_.begin(), zOrder_.end(), owner), lifted.begin(), lifted.end());
  // A lifted window may own others that are still below it, so each is handled in turn.
  for (HWND h : lifted) LiftOwnedWindowsLocked(h, depth + 1);
}

std::vector<HWND> WindowRegistry::ZOrder() const {
  std::lock_guard<std::recursive_mutex> lock(mu);
  return zOrder_;
}

}  // namespace platform::win
