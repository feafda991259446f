#include "orvanta/room/chat/VideoFaceShowWnd.h"

namespace {
constexpr int kFaceWndFlags = 16;
}

CVideoFaceShowWnd::CVideoFaceShowWnd(CWnd* /*unused*/)
    : CPembaBaseWnd(u"Skyloom_VideoShowFace", nullptr, kFaceWndFlags) {}

void CVideoFaceShowWnd::CreateAndShowUI(CWnd* /*owner*/, CSkinObjResBaseCom* /*anchor*/) {}

void CVideoFaceShowWnd::HideThirdTab() {}
