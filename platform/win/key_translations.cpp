/*
 * Keeps key-down texts in a queue ordered by mark: Note appends at the back, Take clears from the
 * front.
 */
#include "platform/win/key_translations.h"

#include <algorithm>

#include "platform/win/no_destructor.h"

namespace platform::win {

KeyTranslations& KeyTranslations::Instance() {
  static NoDestructor<KeyTranslations> instance;  // keys may come while the process ends
  return *instance;
}

DWORD KeyTranslations::Note(std::u16string text) {
  std::lock_guard<std::mutex> lock(mu_);
  // Skips 0 when the counter wraps, since Take reads 0 as no mark.
  if (++last_ == 0) last_ = 1;
  if (entries_.size() == kKept) entries_.pop_front();
  entries_.push_back(Entry{last_, std::move(text)});
  return last_;
}

std::u16string KeyTranslations::Take(DWORD mark) {
  if (mark == 0) return {};
  std::lock_guard<std::mutex> lock(mu_);
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.mark == mark; });
  if (it == entries_.end()) return {};
  std::u16string text = std::move(it->text);
  // With marks 5, 6 and 7 queued, Take(6) also drops 5 and leaves 7.
  entries_.erase(entries_.begin(), it + 1);
  return text;
}

}  // namespace platform::win
