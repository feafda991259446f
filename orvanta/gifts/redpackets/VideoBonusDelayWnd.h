// The pending-winnings window: grabbed amounts that are paid out after a delay, one row each with
// its countdown; the host always knows how many are pending.
#pragma once

#include <cstdint>

#include "common/PembaBaseWnd.h"
#include "orvanta/app/core/BoundedQueue.h"
#include "orvanta/app/core/TimerManager.h"

struct PendingWinning {
  uint32_t key = 0;     // the user id of the message that announced it
  uint64_t amount = 0;  // hundredths of a coin
  uint32_t seconds = 0;
  uint32_t count = 1;                 // winnings in the row: past the ceiling a row holds more than one
  CSkinObjResBaseCom* row = nullptr;  // the list item, a static
};

class CVideoBonusDelayWnd : public CPembaBaseWnd, public ITimerCallBack {
 public:
  static constexpr UINT kCountdownTimer = 1025;
  // Rows kept: far more winnings than a user waits for at once. They are the user's own money, so
  // none is dropped: past the ceiling a winning joins the row due next at or after it.
  static constexpr size_t kMaxPending = 100;

  explicit CVideoBonusDelayWnd(CWnd* owner);

  int OnCreate(LPCREATESTRUCT cs) override;
  void PostNcDestroy() override;

  // A winning paid out after `seconds`; one of 0 seconds is due at once and adds no row.
  void AddPending(uint32_t key, uint32_t amount, uint32_t seconds);
  void UpdatePosition();
  // Rows of the list; the room asks before it closes while winnings are pending.
  int GetRowCount() const;
  using CPembaBaseWnd::OnTimer;  // the window timer stays the window's
  int OnTimer(UINT id) override;

  const CBoundedQueue<PendingWinning>& Pending() const { return m_pending; }
  // The winnings pending, as the host is told.
  size_t PendingCount() const;

 private:
  void SetRowText(const PendingWinning& winning);
  // Past the ceiling: adds the winning to the row due next at or after it (or to the latest row,
  // which then waits as long as it).
  void JoinRow(uint64_t amount, uint32_t seconds);
  // The last row went: the timer stops, the window goes and the host hears 0.
  void Finish();
  // The window as tall as its rows (the skin's height at most), its top where it was placed: the
  // rows stand from the bottom up, so a taller box would show its empty top.
  void FitToRows();

  CSKLScrollContainerCom* m_pList = nullptr;  // "ScrollContainer_list"
  LONG m_skinHeight = 0;                      // the form's height in the skin
  CBoundedQueue<PendingWinning> m_pending{"CVideoBonusDelayWnd", kMaxPending, false};  // arrival order
};

extern CVideoBonusDelayWnd* g_pVideoBonusDelayWnd;

// Makes the window over `owner` on first use and shows it; null without a window.
CVideoBonusDelayWnd* ShowVideoBonusDelayWnd(CWnd* owner);
