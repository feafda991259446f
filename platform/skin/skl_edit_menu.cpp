/*
 * Builds a text box's context menu once and, at each opening, enables its items from the state the
 * box passes in, leaving the chosen command to the owner window.
 */
#include "platform/skin/skl_edit_menu.h"

#include "platform/display/display.h"
#include "platform/skin/skl_menu.h"

namespace skl {

EditMenu::EditMenu(UINT commandMessage) : menu_(std::make_unique<CSKLPopupMenuCom>(u"EditContextMenu")) {
  menu_->SetCommandMessage(commandMessage);
  menu_->AddItem(kEditUndo, u"撤消(U)");
  menu_->AddItem(0, u"");
  menu_->AddItem(kEditCut, u"剪切(T)");
  menu_->AddItem(kEditCopy, u"复制(C)");
  menu_->AddItem(kEditPaste, u"粘贴(P)");
  menu_->AddItem(kEditDelete, u"删除(D)");
  menu_->AddItem(0, u"");
  menu_->AddItem(kEditSelectAll, u"全选(A)");
}

// The header only declares CSKLPopupMenuCom, so its deletion has to be compiled here.
EditMenu::~EditMenu() = default;

bool EditMenu::Open(HWND owner, POINT screen, const EditMenuState& s) {
  const bool cutOrDelete = s.hasSelection && !s.readOnly;
  menu_->EnableItem(kEditUndo, s.canUndo && !s.readOnly);
  // A password may be deleted but not cut, because cutting would put it on the clipboard.
  menu_->EnableItem(kEditCut, cutOrDelete && !s.password);
  menu_->EnableItem(kEditCopy, s.hasSelection && !s.password);
  menu_->EnableItem(kEditPaste, !s.readOnly && platform::display::GetClipboardText().has_value());
  menu_->EnableItem(kEditDelete, cutOrDelete);
  menu_->EnableItem(kEditSelectAll, !s.empty && !s.allSelected);
  return menu_->TrackPopupMenu(0, owner, screen) != FALSE;
}

void EditMenu::Close() {
  menu_->Close();
}

}  // namespace skl
