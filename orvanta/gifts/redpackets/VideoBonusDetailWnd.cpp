#include "orvanta/gifts/redpackets/VideoBonusDetailWnd.h"

CVideoBonusDetailWnd* g_pVideoBonusDetailWnd = nullptr;

CVideoBonusDetailWnd::CVideoBonusDetailWnd(CWnd* owner)
    : CPembaBaseWnd(u"Skyloom_BonusDetail", owner, kBaseWndClose | kBaseWndMin) {}

void CVideoBonusDetailWnd::RequestDetail(uint32_t /*packetId*/) {}

void CVideoBonusDetailWnd::OnRtnChannelRedPacketDetail(
    const KChannelMsg::RtnChannelRedPacketDetail& /*message*/) {}

CVideoBonusDetailWnd* ShowVideoBonusDetailWnd(CWnd* /*owner*/) {
  return g_pVideoBonusDetailWnd;
}
