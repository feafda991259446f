// The mobile-download panel: buttons that open the iOS and Android download pages.
#pragma once

#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CMobileDownPanelObj {
 public:
  CMobileDownPanelObj() = default;
  CMobileDownPanelObj(const CMobileDownPanelObj&) = delete;
  CMobileDownPanelObj& operator=(const CMobileDownPanelObj&) = delete;

  // The room's "UIForm_MobileDown" and the room; false when either is missing.
  bool InitUI(CSkinObjResBaseCom* form, CWnd* owner);
  // True when the click was one of the panel's buttons.
  bool OnClick(CSkinObjResBaseCom* control);

 private:
  CSkinObjResBaseCom* m_pForm = nullptr;
  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pIos = nullptr;
  CSkinObjResBaseCom* m_pAndroid = nullptr;
};
