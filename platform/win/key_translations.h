// The characters of key-downs, kept until the program's loop translates them. The display reads a
// key's characters when the key comes (the keymap and the input method of that moment decide
// them); TranslateMessage hands them out as WM_CHAR only for key-downs the program did not eat, as
// on Windows.
#pragma once

#include <deque>
#include <mutex>
#include <string>

#include "platform/win/types.h"

namespace platform::win {

class KeyTranslations {
 public:
  static KeyTranslations& Instance();

  // Before the key-down (wParam `vk`, lParam `lParam`) is posted.
  void Note(WPARAM vk, LPARAM lParam, std::u16string text);
  // The characters of that key-down; key-downs noted before it were eaten and are forgotten.
  std::u16string Take(WPARAM vk, LPARAM lParam);

 private:
  struct Entry {
    WPARAM vk;
    LPARAM lParam;
    std::u16string text;
  };
  // Loops that never translate (tests draining a queue) leave their keys behind: the oldest go.
  static constexpr size_t kKept = 64;
  std::mutex mu_;
  std::deque<Entry> entries_;
};

}  // namespace platform::win
