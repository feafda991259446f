#include "platform/skin/skl_picture_shelf.h"

#include <algorithm>

#include "platform/skin/skl_richedit.h"

namespace skl {

PictureShelf& PictureShelf::Instance() {
  static PictureShelf shelf;
  return shelf;
}

std::shared_ptr<RichPicture> PictureShelf::Get(const std::u16string& name, bool animated,
                                               const std::function<std::shared_ptr<RichPicture>()>& make) {
  const auto key = std::make_pair(name, animated);
  {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = shelf_.find(key);
    if (it != shelf_.end()) {
      if (auto held = it->second.lock()) return held;
    }
  }
  // Decoded outside the lock; two threads racing on one name both decode, the later one is kept.
  std::shared_ptr<RichPicture> made = make();
  if (!made) return nullptr;
  std::lock_guard<std::mutex> lock(mu_);
  std::erase_if(shelf_, [](const auto& entry) { return entry.second.expired(); });
  shelf_[key] = made;
  return made;
}

size_t PictureShelf::Held() {
  std::lock_guard<std::mutex> lock(mu_);
  return static_cast<size_t>(
      std::count_if(shelf_.begin(), shelf_.end(), [](const auto& entry) { return !entry.second.expired(); }));
}

}  // namespace skl
