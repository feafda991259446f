#include "orvanta/gifts/redpackets/VideoShowBonusWnd.h"

CVideoShowBonusWnd* g_pVideoShowBonusWnd = nullptr;

CVideoShowBonusWnd::CVideoShowBonusWnd(CWnd* owner)
    : CPembaBaseWnd(u"Skyloom_ShowBonus", owner, kBaseWndClose | kBaseWndMin) {}

void CVideoShowBonusWnd::AddPacket(uint32_t /*id*/, const char* /*name*/, uint32_t /*delay*/,
                                   uint32_t /*people*/, uint32_t /*channelIdLow*/, uint32_t /*channelIdHigh*/,
                                   const char* /*password*/) {}

void CVideoShowBonusWnd::RemovePacket(uint32_t /*id*/) {}

void CVideoShowBonusWnd::OnNotifyChannelRedPacketStatus(
    const KChannelMsg::NotifyChannelRedPacketStatus20160428& /*message*/) {}

bool CVideoShowBonusWnd::TryPassword(const CString& /*text*/) {
  return false;
}

void CVideoShowBonusWnd::UpdatePosition(int /*sizeType*/) {}

int CVideoShowBonusWnd::OnTimer(UINT /*id*/) {
  return 0;
}

// Not made yet: the announcements find no list.
CVideoShowBonusWnd* ShowVideoShowBonusWnd(CWnd* /*owner*/) {
  return g_pVideoShowBonusWnd;
}
