#include "orvanta/gifts/redpackets/VideoThrowBonusWnd.h"

CVideoThrowBonusWnd* g_pVideoThrowBonusWnd = nullptr;

CVideoThrowBonusWnd::CVideoThrowBonusWnd(CWnd* owner, uint32_t kind)
    : CPembaBaseWnd(u"Skyloom_ThrowBonus", owner, kBaseWndClose | kBaseWndMin), m_dwKind(kind) {}

void CVideoThrowBonusWnd::OnGiveResult(uint32_t /*rtncode*/, uint32_t /*limit*/) {}

void CVideoThrowBonusWnd::OnConfigure(std::vector<std::pair<uint32_t, uint32_t>> /*limits*/) {}

void CVideoThrowBonusWnd::OnDefaultPassword(const CString& /*password*/) {}

void CVideoThrowBonusWnd::OnFansLevel(uint32_t /*level*/) {}

void CVideoThrowBonusWnd::UpdateBalance() {}

void CVideoThrowBonusWnd::SendGive() {}

void ShowVideoThrowBonusWnd(CWnd* /*owner*/, uint32_t /*kind*/) {}
