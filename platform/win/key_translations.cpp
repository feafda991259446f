#include "platform/win/key_translations.h"

#include <algorithm>

#include "platform/win/no_destructor.h"

namespace platform::win {

KeyTranslations& KeyTranslations::Instance() {
  static NoDestructor<KeyTranslations> instance;  // keys may come while the process ends
  return *instance;
}

void KeyTranslations::Note(WPARAM vk, LPARAM lParam, std::u16string text) {
  std::lock_guard<std::mutex> lock(mu_);
  if (entries_.size() == kKept) entries_.pop_front();
  entries_.push_back(Entry{vk, lParam, std::move(text)});
}

std::u16string KeyTranslations::Take(WPARAM vk, LPARAM lParam) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.vk == vk && e.lParam == lParam; });
  if (it == entries_.end()) return {};
  std::u16string text = std::move(it->text);
  entries_.erase(entries_.begin(), it + 1);
  return text;
}

}  // namespace platform::win
