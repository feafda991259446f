// What the skin tests share: the test skin, a window whose procedure records the library's
// notifications, and a log hook that keeps the library's lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/gdi.h"
#include "platform/skin/skyloom.h"
#include "platform/win/window.h"
#include "platform/win/wstr.h"

namespace skin_test {

struct Note {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  // Copies of what records point to, taken while the message is handled.
  SKLFreeDrawInfo draw{};
  RECT drawTarget{};
  SKLRichEditNotify rich{};
  std::u16string text;
};

// The notifications the test window received, in order.
std::vector<Note>& Notes();
// Only those with this message number.
std::vector<Note> NotesOf(UINT msg);
// Set, the test window's WM_SKL_FREEDRAW handler fills the target with this colour.
void SetFreeDrawFill(COLORREF color);

CSKLRes* TestSkin();
std::string TestDataDir();
// The program folder, where the build laid out the skins.
std::string ProgramDir();

// A top-level window bound to a form of the test skin; destroyed with the object.
class FormWindow {
 public:
  explicit FormWindow(const char16_t* form, CSKLRes* skin = nullptr);
  ~FormWindow();
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;
  HWND hwnd() const { return hwnd_; }
  CSkyloomCom* form() const { return form_; }
  template <class T>
  T* Get(int type, const char16_t* caption) const {
    return static_cast<T*>(form_->GetObjectByCaption(type, caption, 0));
  }

 private:
  HWND hwnd_ = nullptr;
  CSkyloomCom* form_ = nullptr;
};

// Runs the thread's posted messages and due timers.
void Pump();

// The lines the library logged since the last call.
std::vector<std::string> TakeLog();

}  // namespace skin_test
