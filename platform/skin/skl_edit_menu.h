// The standard menu of a text box, opened by a right click: Undo, Cut, Copy, Paste, Delete and
// Select All, each enabled as the desktop's edit control enables it.
#pragma once

#include <memory>

#include "platform/win/types.h"

class CSKLPopupMenuCom;

namespace skl {

// The items' ids are the messages the desktop's edit control answers for them.
inline constexpr UINT kEditCut = 0x0300;        // WM_CUT
inline constexpr UINT kEditCopy = 0x0301;       // WM_COPY
inline constexpr UINT kEditPaste = 0x0302;      // WM_PASTE
inline constexpr UINT kEditDelete = 0x0303;     // WM_CLEAR
inline constexpr UINT kEditUndo = 0x0304;       // WM_UNDO
inline constexpr UINT kEditSelectAll = 0x00B1;  // EM_SETSEL

// What a text box says about itself when its menu opens.
struct EditMenuState {
  bool canUndo = false;
  bool hasSelection = false;
  bool allSelected = false;
  bool empty = true;
  bool readOnly = false;
  bool password = false;  // its text is never copied out
};

class EditMenu {
 public:
  explicit EditMenu(UINT commandMessage);
  ~EditMenu();
  EditMenu(const EditMenu&) = delete;
  EditMenu& operator=(const EditMenu&) = delete;

  // Opens at a screen point over `owner`; the item chosen is posted to `owner` as the command
  // message with its id in wParam.
  bool Open(HWND owner, POINT screen, const EditMenuState& state);
  void Close();
  CSKLPopupMenuCom& menu() { return *menu_; }

 private:
  std::unique_ptr<CSKLPopupMenuCom> menu_;
};

}  // namespace skl
