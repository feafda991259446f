// The gift panel's package list on tab item 2: the user's packages, sent from the package.
#pragma once

#include <cstdint>

#include "orvanta/app/core/TimerManager.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CPackageUIObj : public ITimerCallBack {
 public:
  CPackageUIObj() = default;
  CPackageUIObj(const CPackageUIObj&) = delete;
  CPackageUIObj& operator=(const CPackageUIObj&) = delete;

  // The page "UIForm_Package" and the room; 0 when either is missing, else 1. Binds the package
  // tab's new-item marker "Static_NewMsg" beside the page.
  int Init(CSkinObjResBaseCom* page, CWnd* room);
  void BuildList();
  void OnPackageCountChanged(uint32_t packageId, uint32_t count, bool markNew);
  // 1 when taken, else 0.
  int OnButtonClick(CSkinObjResBaseCom* control);
  // The package id of an item button, 0 when the control is not one.
  uint32_t FindItemByControl(CSkinObjResBaseCom* control) const;
  void HideTips();
  void SendFromPackage(uint32_t packageId, uint32_t count);
  int OnTimer(UINT id) override;

  CSkinObjResBaseCom* GetNewMark() const { return m_pNewMark; }

 private:
  CSkinObjResBaseCom* m_pPage = nullptr;
  CWnd* m_pRoom = nullptr;
  CSkinObjResBaseCom* m_pNewMark = nullptr;
};

// Item activation: sends one from the item's package; 1 when the control was an item, else 0.
int SendOnePackageForControl(CPackageUIObj& list, CSkinObjResBaseCom* control);
