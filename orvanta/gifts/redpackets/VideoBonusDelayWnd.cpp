#include "orvanta/gifts/redpackets/VideoBonusDelayWnd.h"

CVideoBonusDelayWnd* g_pVideoBonusDelayWnd = nullptr;

CVideoBonusDelayWnd::CVideoBonusDelayWnd(CWnd* owner)
    : CPembaBaseWnd(u"Skyloom_VideoDelay", owner, kBaseWndClose | kBaseWndMin) {}

void CVideoBonusDelayWnd::AddPending(uint32_t /*key*/, uint32_t /*amount*/, uint32_t /*seconds*/) {}

void CVideoBonusDelayWnd::UpdatePosition() {}

int CVideoBonusDelayWnd::GetRowCount() const {
  return m_pList ? m_pList->GetItemCount() : 0;
}

int CVideoBonusDelayWnd::OnTimer(UINT /*id*/) {
  return 0;
}

CVideoBonusDelayWnd* ShowVideoBonusDelayWnd(CWnd* /*owner*/) {
  return g_pVideoBonusDelayWnd;
}
