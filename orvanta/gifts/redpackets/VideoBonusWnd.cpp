#include "orvanta/gifts/redpackets/VideoBonusWnd.h"

CVideoBonusWnd* g_pVideoBonusWnd = nullptr;

CVideoBonusWnd::CVideoBonusWnd(CWnd* owner)
    : CPembaBaseWnd(u"Skyloom_Bonus", owner, kBaseWndClose | kBaseWndMin) {}

void CVideoBonusWnd::UpdatePosition() {}

void ShowVideoBonusWnd(CWnd* /*owner*/) {}
