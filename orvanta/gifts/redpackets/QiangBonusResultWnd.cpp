#include "orvanta/gifts/redpackets/QiangBonusResultWnd.h"

CQiangBonusResultWnd* g_pQiangBonusResultWnd = nullptr;

CQiangBonusResultWnd::CQiangBonusResultWnd(CWnd* owner)
    : CPembaBaseWnd(u"Skyloom_GetBonus", owner, kBaseWndClose | kBaseWndMin) {}

void CQiangBonusResultWnd::OnRtnGetChannelRedPacket(
    const KChannelMsg::RtnGetChannelRedPacket20160527& /*message*/) {}

void CQiangBonusResultWnd::OnHeadImage(uint32_t /*userId*/, uint32_t /*customHead*/, uint32_t /*defaultHead*/,
                                       const CString& /*path*/) {}

int CQiangBonusResultWnd::OnTimer(UINT /*id*/) {
  return 0;
}

CQiangBonusResultWnd* ShowQiangBonusResultWnd(CWnd* /*owner*/) {
  return g_pQiangBonusResultWnd;
}
