#include "orvanta/room/lists/MobileDownLoadWnd.h"

CMobileDownLoadWnd* g_pMobileDownLoadWnd = nullptr;

CMobileDownLoadWnd::CMobileDownLoadWnd(CWnd* owner)
    : CPembaBaseWnd(u"Skyloom_MobileDownload", owner, kBaseWndClose) {}

void ShowMobileDownLoadWnd(CWnd* /*owner*/, CSkinObjResBaseCom* /*anchor*/) {}
