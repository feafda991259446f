// The hairy-crab event's tips pop-up beside the page's question button; it goes when the cursor
// has left both.
#pragma once

#include "common/PembaBaseWnd.h"
#include "orvanta/app/core/TimerManager.h"

class CHairyCrabTipsWnd : public CPembaBaseWnd, public ITimerCallBack {
 public:
  static constexpr UINT kWatchTimer = 1;

  explicit CHairyCrabTipsWnd(CWnd* owner);

  int OnCreate(LPCREATESTRUCT cs) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  int OnTimer(UINT id) override;

  RECT m_rcAnchor{0, 0, 0, 0};  // screen coordinates of the control it was opened for
};

extern CHairyCrabTipsWnd* g_pHairyCrabTipsWnd;

// Shows the pop-up beside `anchor`, a control of `owner`, without taking the keyboard focus.
void ShowHairyCrabTipsWnd(CWnd* owner, CSkinObjResBaseCom* anchor);
