// The gift panel's second tab (CSceneSpecialObj, tab item 1): pages of item buttons, selection and tips.
#pragma once

#include <cstdint>

#include "orvanta/app/core/TimerManager.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CSceneSpecialObj : public ITimerCallBack {
 public:
  CSceneSpecialObj() = default;
  CSceneSpecialObj(const CSceneSpecialObj&) = delete;
  CSceneSpecialObj& operator=(const CSceneSpecialObj&) = delete;

  // The page "UIForm_SpecialScene" and the room; 0 when either is missing, else 1.
  int Init(CSkinObjResBaseCom* page, CWnd* room);
  void BuildList();
  void UpdateUpMarks();
  // 1 when the control was a paging button or a selected item, else 0.
  int OnButtonClick(CSkinObjResBaseCom* control);
  // The gift id of an item button, 0 when the control is not one.
  uint32_t FindItemByControl(CSkinObjResBaseCom* control) const;
  void HideTips();
  void ClearSelection();
  int OnTimer(UINT id) override;

 private:
  CSkinObjResBaseCom* m_pPage = nullptr;
  CWnd* m_pRoom = nullptr;
};

// Item activation: sends one of the item's gift; whether the control was an item of the list.
bool SendOneSceneForControl(CSceneSpecialObj& list, CSkinObjResBaseCom* control);
