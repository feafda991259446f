// Things made on demand and shared while anyone holds them: whoever asks for a key that something
// still holds gets that thing, and it goes with its last holder (the shelf only watches it). Any
// thread may ask. The making runs outside the lock, so a slow decode holds up no other key; two
// threads making one key at once both make it, and both leave with the one shelved first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace platform::win {

template <class Key, class T>
class WeakShelf {
 public:
  // What `key` names while anyone holds it, else what `make` gives (a shared_ptr<T>, null for
  // nothing, which is not shelved).
  template <class Make>
  std::shared_ptr<T> Get(const Key& key, Make&& make) {
    if (std::shared_ptr<T> held = Find(key)) return held;
    std::shared_ptr<T> made = std::forward<Make>(make)();
    if (!made) return nullptr;
    std::lock_guard<std::mutex> lock(mu_);
    std::weak_ptr<T>& slot = shelf_[key];
    if (std::shared_ptr<T> held = slot.lock()) return held;
    slot = made;
    // Keys nobody holds any more go as new ones come, so the map stays as small as what is shown.
    std::erase_if(shelf_, [](const auto& entry) { return entry.second.expired(); });
    return made;
  }

  // Keys whose thing someone still holds.
  size_t Held() const {
    std::lock_guard<std::mutex> lock(mu_);
    return static_cast<size_t>(std::count_if(shelf_.begin(), shelf_.end(),
                                             [](const auto& entry) { return !entry.second.expired(); }));
  }

 private:
  std::shared_ptr<T> Find(const Key& key) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = shelf_.find(key);
    return it == shelf_.end() ? nullptr : it->second.lock();
  }

  mutable std::mutex mu_;
  std::map<Key, std::weak_ptr<T>> shelf_;
};

}  // namespace platform::win
