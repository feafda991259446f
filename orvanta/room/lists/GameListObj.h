// The game list under the public chat: one button per game the activity switches show.
#pragma once

#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CGameListObj {
 public:
  CGameListObj() = default;
  CGameListObj(const CGameListObj&) = delete;
  CGameListObj& operator=(const CGameListObj&) = delete;

  // The chat's "UIForm_GameBox" and the room; false when either is missing.
  bool InitUI(CSkinObjResBaseCom* form, CWnd* owner);
  // Shows the buttons whose switches are on, in a row.
  void RelayoutButtons();
  // True when the click was a game button.
  bool OnClick(CSkinObjResBaseCom* control);

 private:
  CSkinObjResBaseCom* m_pForm = nullptr;
  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pList = nullptr;  // "UIForm_GameList"
};
