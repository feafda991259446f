// One of the six rank pages: a list control filled from a rank list answer, the own user's row in
// green.
#pragma once

#include <vector>

#include "game/race/RaceView.h"
#include "platform/skin/skyloom.h"

class CRankListView {
 public:
  // Binds the list control `caption` under `form`; false when there is none.
  bool Init(CSkinObjResBaseCom* form, LPCWSTR caption);
  // Amount mode: ranks, names and an empty third column; count mode: ranks, names, count + unit.
  void Fill(const std::vector<RankEntry>& entries, const WCHAR* unit, bool amountMode);
  static COLORREF RowColour(int rank);
  CSKLVQListCtrlCom* List() const { return m_pList; }

 private:
  CSkinObjResBaseCom* m_pForm = nullptr;
  CSKLVQListCtrlCom* m_pList = nullptr;
};
