// The gift panel: ordinary and special gifts, the package, the balance, the quantity and the
// present button.
#pragma once

#include <cstdint>

#include "KChannelMsg.pb.h"
#include "orvanta/gifts/panel/PackageUIObj.h"
#include "orvanta/gifts/panel/SceneNormalObj.h"
#include "orvanta/gifts/panel/SceneGiftTabObj.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CPresentPanelObj {
 public:
  CPresentPanelObj() = default;
  CPresentPanelObj(const CPresentPanelObj&) = delete;
  CPresentPanelObj& operator=(const CPresentPanelObj&) = delete;

  // The room's "UIForm_ScenePersent" and the room; 0 when either is missing, else 1. Binds the
  // scene tab, its item template and the three lists on their pages.
  int Init(CSkinObjResBaseCom* root, CWnd* room);
  // 1 when the panel took the click, else 0.
  int OnButtonClick(CSkinObjResBaseCom* control);
  // 1 when a list knows the control as one of its items, else 0.
  int OnMouseEnter(CSkinObjResBaseCom* control);
  int OnMouseLeave(CSkinObjResBaseCom* control);
  void UpdateBalance();
  void SetQuantity(int count);
  void ClearOtherSelections();
  // The one gift sender.
  void SendPresent(uint32_t giftId, uint32_t count);
  void OnReturnPresentItem(const KChannelMsg::ReturnPresentItemKChannel& message);

  CSKLTabCtrlCom* GetTabCtrl() const { return m_pTab; }                      // "TabCtrl_SceneProp"
  CSkinObjResBaseCom* GetDefaultSceneButton() const { return m_pTemplate; }  // "Btn_DefaultScene"
  CSceneNormalObj& GetNormalList() { return m_normal; }
  CSceneSpecialObj& GetSpecialList() { return m_special; }
  CPackageUIObj& GetPackageList() { return m_package; }

 private:
  CSkinObjResBaseCom* m_pRoot = nullptr;
  CWnd* m_pRoom = nullptr;
  CSKLTabCtrlCom* m_pTab = nullptr;
  CSkinObjResBaseCom* m_pTemplate = nullptr;
  CSceneNormalObj m_normal;
  CSceneSpecialObj m_special;
  CPackageUIObj m_package;
};
