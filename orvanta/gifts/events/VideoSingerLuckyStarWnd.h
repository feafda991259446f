// The lucky-star pop-up under the anchor-task widget: the performer's luck toward its maximum.
#pragma once

#include <cstdint>

#include "common/PembaBaseWnd.h"

class CVideoSingerLuckyStarWnd : public CPembaBaseWnd {
 public:
  explicit CVideoSingerLuckyStarWnd(CWnd* owner);

  int OnCreate(LPCREATESTRUCT cs) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

  // Just under the task widget, on the screen; the pop-up ends itself once the room is gone.
  void UpdatePosition();
  void SetProgress(uint32_t luck, uint32_t luckymax);

  CSkinObjResBaseCom* m_pStarIcon = nullptr;  // "Static_TaskIcon"
  CSkinObjResBaseCom* m_pStarTips = nullptr;  // "UIForm_Tips"
  CSkinObjResBaseCom* m_pStarBar = nullptr;   // "ProgressBar_Task"
};

extern CVideoSingerLuckyStarWnd* g_pLuckyStarWnd;

// Makes the pop-up when there is none, then shows it and brings it to the front.
void ShowLuckyStarWnd(CWnd* owner);
// The task widget's form the pop-up hangs under (null: none).
void SetLuckyStarAnchor(CSkinObjResBaseCom* taskForm);

// The bar's position for `done` of `total`: the percentage, shown as 95 from 96 to 99 so that only a
// finished task fills it; 0 for a total of 0.
int TaskProgressPos(uint32_t done, uint32_t total);
