/*
 * Shows delayed winnings as countdown rows and reports their number to the host. AddPending
 * inserts a list row together with a queue entry that points to it. One timer of a second, started
 * with the first row, drives all countdowns through OnTimer, which removes row and entry together.
 * When no row is left, Finish stops the timer, reports 0 and closes the window. The global pointer
 * is set after a successful creation and cleared in PostNcDestroy, where the object deletes
 * itself.
 */
#include "orvanta/gifts/redpackets/VideoBonusDelayWnd.h"

#include <algorithm>

#include "orvanta/app/host/HostLink.h"
#include "orvanta/app/host/HostRecord.h"
#include "orvanta/gifts/redpackets/RedPacketRoom.h"
#include "orvanta/gifts/redpackets/RedPacketTexts.h"
#include "platform/skin/skl_controls.h"
#include "platform/skin/skl_lists.h"

CVideoBonusDelayWnd* g_pVideoBonusDelayWnd = nullptr;

namespace {

constexpr int kRoomLeft = 390;
constexpr int kRoomTop = 158;
constexpr int kRowSpacing = 1;

void TellHostPendingCount(size_t count) {
  HostRecordWriter record(kHostBonusRows);
  record.U32(static_cast<uint32_t>(count));
  SendToHost(record.data(), record.size());
}

}  // namespace

CVideoBonusDelayWnd::CVideoBonusDelayWnd(CWnd* owner)
    : CPembaBaseWnd(u"Skyloom_VideoDelay", owner, kBaseWndClose | kBaseWndMin) {}

int CVideoBonusDelayWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CPembaBaseWnd::OnCreate(cs) == -1) return -1;
  if (m_pFgForm)
    m_pList = dynamic_cast<CSKLScrollContainerCom*>(
        m_pFgForm->GetObjectByCaption(SKL_TYPE_SCROLLCONTAINER, u"ScrollContainer_list", 0));
  if (m_pList) {
    m_pList->SetSpaceValue(0, kRowSpacing);
    m_pList->SetReveseV(TRUE);
  }
  RECT client{};
  ::GetClientRect(GetSafeHwnd(), &client);
  // Has to be read before FitToRows first shrinks the window, because it is the upper limit for
  // every later height.
  m_skinHeight = client.bottom;
  PlaceBesideRoom(this, kRoomLeft, kRoomTop);
  return 0;
}

void CVideoBonusDelayWnd::FitToRows() {
  const int rows = GetRowCount();
  if (!m_pList || rows == 0 || !GetSafeHwnd() || m_skinHeight <= 0) return;
  RECT client{};
  ::GetClientRect(GetSafeHwnd(), &client);
  const RECT list = m_pList->GetRect();
  const LONG margins = client.bottom - (list.bottom - list.top);  // above and below the list
  LONG content = 0;
  for (int i = 0; i < rows; ++i) {
    const RECT row = m_pList->GetItem(i)->GetRect();
    content += (row.bottom - row.top) + (i ? kRowSpacing : 0);
  }
  // With a client height of 300 and a list of 260, the margins are 40; three rows of 20 and two
  // gaps make 62, so the window becomes 102 high.
  const LONG height = std::min(m_skinHeight, margins + content);
  if (height == client.bottom) return;
  RECT window{};
  ::GetWindowRect(GetSafeHwnd(), &window);
  ::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, window.right - window.left, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CVideoBonusDelayWnd::PostNcDestroy() {
  // The test leaves the pointer alone when this object was never published there, as after a
  // failed creation.
  if (g_pVideoBonusDelayWnd == this) g_pVideoBonusDelayWnd = nullptr;
  delete this;
}

int CVideoBonusDelayWnd::GetRowCount() const {
  return m_pList ? m_pList->GetItemCount() : 0;
}

void CVideoBonusDelayWnd::SetRowText(const PendingWinning& winning) {
  if (auto* row = dynamic_cast<CSKLTextControlCom*>(winning.row))
    row->SetText2(PendingRowText(winning.seconds, winning.amount));
}

// After this call the object may be gone: a winning of 0 seconds on an empty list runs Finish,
// which can destroy the window. Callers must not go on using their pointer unchecked.
void CVideoBonusDelayWnd::AddPending(uint32_t key, uint32_t amount, uint32_t seconds) {
  if (!m_pList) return;
  if (seconds == 0) {
    // Due now: nothing to count down. A window made for it alone goes again.
    if (GetRowCount() == 0) Finish();
    return;
  }
  // At the ceiling no row is added, yet the host's number still grows, because JoinRow raises the
  // count of the entry it picks.
  if (m_pending.size() >= m_pending.Ceiling()) {
    JoinRow(amount, seconds);
    TellHostPendingCount(PendingCount());
    return;
  }
  CSkinObjResBaseCom* row = m_pList->InsertItem(-1, TRUE);
  if (!row) return;
  m_pList->SetItemData(m_pList->FindItem(row), key);
  m_pending.Push(PendingWinning{key, amount, seconds, 1, row}, 0, true);
  SetRowText(m_pending.back());
  FitToRows();
  // Later rows join the running timer, so their first second can be shorter than a full one.
  if (GetRowCount() == 1) {
    if (CTimerManager* timers = CTimerManager::GetInstance())
      timers->SetTimer(this, kCountdownTimer, 1000, 0);
  }
  TellHostPendingCount(PendingCount());
}

size_t CVideoBonusDelayWnd::PendingCount() const {
  // Sums the counts instead of taking the queue's size: 99 single rows and one row holding 3 make
  // 102.
  size_t count = 0;
  for (const PendingWinning& winning : m_pending) count += winning.count;
  return count;
}

void CVideoBonusDelayWnd::JoinRow(uint64_t amount, uint32_t seconds) {
  // Never shown as due sooner than it is: the nearest row due at or after it, else the latest row.
  PendingWinning* atOrAfter = nullptr;
  PendingWinning* latest = nullptr;
  for (PendingWinning& winning : m_pending) {
    if (winning.seconds >= seconds && (!atOrAfter || winning.seconds < atOrAfter->seconds))
      atOrAfter = &winning;
    if (!latest || winning.seconds > latest->seconds) latest = &winning;
  }
  PendingWinning* target = atOrAfter ? atOrAfter : latest;
  if (!target) return;
  // With rows at 10, 30 and 60 seconds, a winning due in 20 joins the row at 30, which keeps its
  // time. One due in 90 finds no later row, joins the one at 60 and raises it to 90.
  target->seconds = std::max(target->seconds, seconds);
  target->amount += amount;
  ++target->count;
  SetRowText(*target);
}

int CVideoBonusDelayWnd::OnTimer(UINT id) {
  if (id != kCountdownTimer) return 0;
  for (auto it = m_pending.begin(); it != m_pending.end();) {
    if (it->seconds > 0) --it->seconds;
    if (it->seconds == 0) {
      // The list row goes first, since the entry holding its pointer is erased next. The erase
      // yields the following entry, so the iterator is advanced only in the other branch.
      if (m_pList) m_pList->RemoveItem(m_pList->FindItem(it->row));
      it = m_pending.erase(it);
    } else {
      SetRowText(*it);
      ++it;
    }
  }
  // The host hears the count when a winning comes and 0 when the last row ends, not as rows end.
  if (GetRowCount() == 0) {
    // The object may be deleted in this call, so no member may be touched after it.
    Finish();
    return 0;
  }
  FitToRows();
  return 0;
}

// Also runs for a window that never had a row, when no countdown timer was started.
void CVideoBonusDelayWnd::Finish() {
  m_pending.clear();
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, kCountdownTimer);
  // The host hears 0 before the window may go (and with it this object).
  TellHostPendingCount(0);
  if (GetSafeHwnd()) CloseOrHide(true);
}

void CVideoBonusDelayWnd::UpdatePosition() {
  PlaceBesideRoom(this, kRoomLeft, kRoomTop);
}

CVideoBonusDelayWnd* ShowVideoBonusDelayWnd(CWnd* owner) {
  if (!g_pVideoBonusDelayWnd) {
    if (!owner || !owner->GetSafeHwnd()) return nullptr;
    // Deletes itself when its window goes, and when the window cannot be made.
    auto* pending = new CVideoBonusDelayWnd(owner);
    if (!pending->Create(u"", owner->GetSafeHwnd())) return nullptr;
    // Published only now, so a failed creation leaves null and the next call tries again.
    g_pVideoBonusDelayWnd = pending;
  }
  if (!g_pVideoBonusDelayWnd->GetSafeHwnd()) return nullptr;
  // The channel shows it: in front, but the keys stay with the box the user types into.
  ::SetWindowPos(g_pVideoBonusDelayWnd->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return g_pVideoBonusDelayWnd;
}
