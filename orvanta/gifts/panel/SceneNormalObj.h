// The gift panel's list on tab item 0, ordinary gifts: pages of item buttons, selection and tips.
#pragma once

#include <cstdint>

#include "orvanta/app/core/TimerManager.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CSceneNormalObj : public ITimerCallBack {
 public:
  CSceneNormalObj() = default;
  CSceneNormalObj(const CSceneNormalObj&) = delete;
  CSceneNormalObj& operator=(const CSceneNormalObj&) = delete;

  // The page "UIForm_Scene" and the room; 0 when either is missing, else 1.
  int Init(CSkinObjResBaseCom* page, CWnd* room);
  void BuildList();
  void UpdateUpMarks();
  // Shows the points-card count on gift 151 while its switch is on (normal list only).
  void UpdatePointsCardCount(uint32_t count);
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
bool SendOneSceneForControl(CSceneNormalObj& list, CSkinObjResBaseCom* control);
