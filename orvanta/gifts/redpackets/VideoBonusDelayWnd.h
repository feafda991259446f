// The pending-winnings window: grabbed amounts that are paid out after a delay, one row each.
#pragma once

#include <cstdint>

#include "common/PembaBaseWnd.h"
#include "orvanta/app/core/TimerManager.h"

class CVideoBonusDelayWnd : public CPembaBaseWnd, public ITimerCallBack {
 public:
  explicit CVideoBonusDelayWnd(CWnd* owner);

  void AddPending(uint32_t key, uint32_t amount, uint32_t seconds);
  void UpdatePosition();
  // Rows of the list; the room asks before it closes while winnings are pending.
  int GetRowCount() const;
  using CPembaBaseWnd::OnTimer;  // the window timer stays the window's
  int OnTimer(UINT id) override;

 private:
  CSKLScrollContainerCom* m_pList = nullptr;  // "ScrollContainer_list"
};

extern CVideoBonusDelayWnd* g_pVideoBonusDelayWnd;

CVideoBonusDelayWnd* ShowVideoBonusDelayWnd(CWnd* owner);
