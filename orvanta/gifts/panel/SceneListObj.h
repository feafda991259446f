// A gift list of the gift panel built from the channel's gift catalogue: the gifts of one list tab
// (0 ordinary, 1 special), paged seven at a time, one selectable, marked while a time window runs,
// with a tip after the mouse rests on an icon.
#pragma once

#include <cstdint>

#include "orvanta/gifts/panel/ItemListObj.h"
#include "orvanta/gifts/panel/SceneTipsWnd.h"

class CSceneListObj : public CItemListObj {
 public:
  static constexpr int kRebuildTimer = 2;
  static constexpr uint32_t kRebuildMs = 60000;

  void BuildList();
  void UpdateUpMarks();
  // Paging and selection; 1 when the control was the left or right button or a selected item.
  int OnButtonClick(CSkinObjResBaseCom* control);
  bool SelectItem(CSkinObjResBaseCom* control);
  void HideTips();
  void ClearSelection();
  int OnTimer(UINT id) override;

  uint32_t GetTab() const { return m_tab; }
  CSceneTipsWnd& GetTips() { return m_tips; }

 protected:
  explicit CSceneListObj(uint32_t tab) : CItemListObj(false), m_tab(tab) {}
  ~CSceneListObj() override;

 private:
  uint32_t m_tab;
  CSceneTipsWnd m_tips;
};

// Item activation: one of the item's gift goes through the gift panel; whether the control was an
// item of the list.
bool SendOneSceneForControl(CSceneListObj& list, CSkinObjResBaseCom* control);
