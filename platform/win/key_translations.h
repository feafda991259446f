// The characters of key-downs, kept until the program's loop translates them. The display reads a
// key's characters when the key comes (the keymap and the input method of that moment decide
// them); TranslateMessage hands them out as WM_CHAR only for key-downs the program did not eat, as
// on Windows. Each key-down carries the mark of its own characters (MSG::lPrivate): two presses of
// one key look alike in their parameters, and the characters of an eaten Ctrl+A must never be
// typed by the plain A after it.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "platform/win/types.h"

namespace platform::win {

class KeyTranslations {
 public:
  static KeyTranslations& Instance();

  // Keeps the characters of a key-down about to be posted; the mark it is posted with (never 0).
  DWORD Note(std::u16string text);
  // The characters of the key-down with that mark; those noted before it were eaten and are
  // forgotten. Nothing for mark 0 or one already taken.
  std::u16string Take(DWORD mark);

 private:
  struct Entry {
    DWORD mark;
    std::u16string text;
  };
  // Loops that never translate (tests draining a queue) leave their keys behind: the oldest go.
  static constexpr size_t kKept = 64;
  std::mutex mu_;
  std::deque<Entry> entries_;
  DWORD last_ = 0;
};

// Notes the characters of a key-down and posts it (`msg` WM_KEYDOWN or WM_SYSKEYDOWN) with its mark.
BOOL PostKeyDown(HWND target, UINT msg, WPARAM vk, LPARAM lParam, std::u16string text);

}  // namespace platform::win
