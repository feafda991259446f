#include "orvanta/gifts/events/VideoSingerLuckyStarWnd.h"

CVideoSingerLuckyStarWnd* g_pLuckyStarWnd = nullptr;

CVideoSingerLuckyStarWnd::CVideoSingerLuckyStarWnd(CWnd* owner)
    : CPembaBaseWnd(u"Skyloom_Lucky", owner, kBaseWndClose | kBaseWndMin) {}

void CVideoSingerLuckyStarWnd::UpdatePosition() {}

void CVideoSingerLuckyStarWnd::SetProgress(uint32_t /*luck*/, uint32_t /*luckymax*/) {}

void ShowLuckyStarWnd(CWnd* /*owner*/) {}
