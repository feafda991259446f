/*
 * Tries numbered titles until FindWindowW finds no top-level window with that name; if all 99 are
 * taken, number 99 is used again.
 */
#include "game/app/GameMainFrame.h"

#include <string>

#include "platform/win/find_window.h"

CString ChooseFrameTitle() {
  std::u16string title;
  for (int n = 1; n <= 99; ++n) {
    title = u"TorvexIM_IMEngineWnd";
    for (char c : std::to_string(n)) title += static_cast<char16_t>(c);
    if (!FindWindowW(nullptr, title.c_str())) break;
  }
  return CString(title);
}
