// The gift panel's package list on tab item 2: the packages the host reports as owned, with their
// counts, paged seven at a time, sent from the package.
#pragma once

#include <cstdint>

#include "orvanta/gifts/panel/ItemListObj.h"
#include "orvanta/gifts/panel/PackageTipsWnd.h"

class CPackageUIObj : public CItemListObj {
 public:
  CPackageUIObj() : CItemListObj(true) {}
  ~CPackageUIObj() override;

  // The page "UIForm_Package" and the room; 0 when either is missing, else 1. Binds the package
  // tab's new-item marker "Static_NewMsg" beside the page and hides it.
  int Init(CSkinObjResBaseCom* page, CWnd* room);
  void BuildList();
  // Between these two (one host record), count changes that need a rebuild leave it to the end,
  // so a record of many counts rebuilds the list once.
  void BeginCountChanges() { m_bDeferRebuild = true; }
  void EndCountChanges();
  void OnPackageCountChanged(uint32_t packageId, uint32_t count, bool markNew);
  // Paging and selection; 1 when taken, else 0.
  int OnButtonClick(CSkinObjResBaseCom* control);
  void HideTips();
  void ClearSelection();
  // Sends `count` of the package (at most what is owned) to the performer.
  void SendFromPackage(uint32_t packageId, uint32_t count);
  int OnTimer(UINT id) override;

  CSkinObjResBaseCom* GetNewMark() const { return m_pNewMark; }
  CPackageTipsWnd& GetTips() { return m_tips; }
  // How many times the list was built, for the panel's tests.
  uint32_t GetBuildCount() const { return m_nBuilds; }

 private:
  bool SelectItem(CSkinObjResBaseCom* control);
  void RebuildForCounts();

  CSkinObjResBaseCom* m_pNewMark = nullptr;
  CPackageTipsWnd m_tips;
  bool m_bDeferRebuild = false;
  bool m_bRebuildDue = false;
  uint32_t m_nBuilds = 0;
};

// Item activation: sends one from the item's package; 1 when the control was an item, else 0.
int SendOnePackageForControl(CPackageUIObj& list, CSkinObjResBaseCom* control);
