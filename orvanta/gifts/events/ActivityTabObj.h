// The activity tab at the room's bottom right: the hairy-crab page and the host's common activity.
#pragma once

#include <cstdint>

#include "orvanta/gifts/events/ActivityWndPlacer.h"
#include "orvanta/gifts/events/HairyCrabObj.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/cstring.h"
#include "platform/skin/skyloom.h"

class CSKLTabCtrlCom;

class CActivityTabObj {
 public:
  static constexpr uint32_t kHairyCrabItem = 101, kCommonItem = 102;

  CActivityTabObj() = default;
  CActivityTabObj(const CActivityTabObj&) = delete;
  CActivityTabObj& operator=(const CActivityTabObj&) = delete;

  // The room's "UIForm_RightBottom" and the room; false when either is missing. Binds the tab
  // control, the hairy-crab page and the common activity's page.
  bool Init(CSkinObjResBaseCom* form, CWnd* owner);
  // True when the click was consumed.
  bool OnButtonClick(CSkinObjResBaseCom* control);
  // Tab item 101 (hairy crab) or 102 (common activity); only the low 8 bits of `visible` count.
  void SetTabItem(uint32_t id, uint32_t visible, const CString& caption);
  // Hides the common activity and asks the host for the performer's activity window.
  void HideCommonActivity();
  // The host's activity window for the common activity page.
  void ShowCommonActivity(HWND window);

  CSKLTabCtrlCom* GetTabCtrl() const { return m_pTab; }
  CActivityWndPlacer& GetPlacer() { return m_placer; }
  CHairyCrabObj& GetHairyCrab() { return m_hairyCrab; }

 private:
  // The mobile-download panel shares the corner: shown only while no tab item is.
  void UpdateNeighbour();
  void SendCommonActivityRequest(uint32_t performerId);

  CSkinObjResBaseCom* m_pForm = nullptr;
  CWnd* m_pOwner = nullptr;
  CSKLTabCtrlCom* m_pTab = nullptr;  // "TabCtrl_Activity"
  CSkinObjResBaseCom* m_pMemberTree = nullptr;
  CHairyCrabObj m_hairyCrab;
  CActivityWndPlacer m_placer;
};
