// The gift panel: ordinary and special gifts, the package, the balance, the quantity and the
// present button. It vets and sends the gift requests and turns their answers into the balance
// and boxes.
#pragma once

#include <cstdint>

#include "KChannelMsg.pb.h"
#include "orvanta/gifts/panel/PackageCatalogue.h"
#include "orvanta/gifts/panel/PackageUIObj.h"
#include "orvanta/gifts/panel/SceneGiftTabObj.h"
#include "orvanta/gifts/panel/SceneNormalObj.h"
#include "orvanta/gifts/panel/SceneNumSelectWnd.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CPresentPanelObj : public IPackageCountView {
 public:
  CPresentPanelObj();
  ~CPresentPanelObj() override;
  CPresentPanelObj(const CPresentPanelObj&) = delete;
  CPresentPanelObj& operator=(const CPresentPanelObj&) = delete;

  // The room's "UIForm_ScenePersent" and the room; 0 when either is missing, else 1. Binds the
  // scene tab, its item template and the three lists on their pages, then the balance, the
  // recharge button, the quantity combo and the present button.
  int Init(CSkinObjResBaseCom* root, CWnd* room);
  // 1 when the panel took the click, else 0.
  int OnButtonClick(CSkinObjResBaseCom* control);
  // 1 when a list knows the control as one of its items (its tip follows after a rest), else 0.
  int OnMouseEnter(CSkinObjResBaseCom* control);
  int OnMouseLeave(CSkinObjResBaseCom* control);
  // Shows the own coin balance.
  void UpdateBalance();
  void SetQuantity(int count);
  // Keeps only the selection of the list on the current tab item.
  void ClearOtherSelections();
  // The one gift sender: checks, in order, that the gift can go, then sends it.
  void SendPresent(uint32_t giftId, uint32_t count);
  void OnReturnPresentItem(const KChannelMsg::ReturnPresentItemKChannel& message);
  void OnRecharge();
  void OnPresentClick();

  // IPackageCountView.
  void OnPointsCardCount(uint32_t count) override;
  void OnPackageCountsBegin() override;
  void OnPackageCountChanged(uint32_t packageId, uint32_t count, bool markNew) override;
  void OnPackageCountsEnd() override;

  CSKLTabCtrlCom* GetTabCtrl() const { return m_pTab; }                      // "TabCtrl_SceneProp"
  CSkinObjResBaseCom* GetDefaultSceneButton() const { return m_pTemplate; }  // "Btn_DefaultScene"
  CSKLComboBoxCom* GetQuantityCombo() const { return m_pCombo; }             // "ComboBox_Number"
  CSKLStaticCom* GetCoinText() const { return m_pCoin; }                     // "Static_PemCoin"
  CSkinObjResBaseCom* GetRechargeButton() const { return m_pRecharge; }
  CSkinObjResBaseCom* GetPresentButton() const { return m_pPresent; }
  CSceneNumSelectWnd& GetNumSelect() { return m_numSelect; }
  CSceneNormalObj& GetNormalList() { return m_normal; }
  CSceneSpecialObj& GetSpecialList() { return m_special; }
  CPackageUIObj& GetPackageList() { return m_package; }

 private:
  void ToggleNumSelect();
  // Shows a bubble tip at `anchor`.
  void Bubble(CSkinObjResBaseCom* anchor, const CString& text);

  CSkinObjResBaseCom* m_pRoot = nullptr;
  CWnd* m_pRoom = nullptr;
  CSceneNumSelectWnd m_numSelect;
  CSKLTabCtrlCom* m_pTab = nullptr;
  CSkinObjResBaseCom* m_pTemplate = nullptr;
  CSceneNormalObj m_normal;
  CSceneSpecialObj m_special;
  CPackageUIObj m_package;
  CSKLStaticCom* m_pCoin = nullptr;
  CSkinObjResBaseCom* m_pRecharge = nullptr;
  CSKLComboBoxCom* m_pCombo = nullptr;
  CSkinObjResBaseCom* m_pPresent = nullptr;
};

// The gift panel of the live room window, null while no room window lives. The effects' combo
// button and the red-packet windows send and refresh through it.
CPresentPanelObj* GetLivePresentPanel();
