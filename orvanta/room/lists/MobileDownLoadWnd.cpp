/*
 * Shows one pop-up with two download links and reuses it while it lives. ShowMobileDownLoadWnd
 * creates or finds the object, gives it a window if it has none, and places it under the anchor.
 * Clicks arrive through WindowProc. The object deletes itself once a successfully made window is
 * gone, so callers reach it through the global pointer.
 */
#include "orvanta/room/lists/MobileDownLoadWnd.h"

#include "common/SkinContext.h"
#include "orvanta/app/core/Helpers.h"
#include "orvanta/app/core/SetupConfig.h"
#include "platform/win/window.h"

CMobileDownLoadWnd* g_pMobileDownLoadWnd = nullptr;

namespace {

constexpr LONG kLeftOfAnchor = 122;

}  // namespace

CMobileDownLoadWnd::CMobileDownLoadWnd(CWnd* owner)
    : CPembaBaseWnd(u"Skyloom_MobileDownload", owner, kBaseWndClose) {}

int CMobileDownLoadWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CPembaBaseWnd::OnCreate(cs) == -1) return -1;
  if (m_pFgForm) {
    m_pIos = m_pFgForm->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_iosDownload", 0);
    m_pAndroid = m_pFgForm->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_AndroidDownload", 0);
  }
  m_bWindowMade = true;
  return 1;
}

LRESULT CMobileDownLoadWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SKL_CLICK) return OnSklClick(reinterpret_cast<CSkinObjResBaseCom*>(wParam));
  return CPembaBaseWnd::WindowProc(msg, wParam, lParam);
}

LRESULT CMobileDownLoadWnd::OnSklClick(CSkinObjResBaseCom* control) {
  if (!control) return 1;
  const CSetupConfig* config = GetSetupConfig();
  if (control == m_pBtnClose) {
    // If the hide animation starts, the window stays for now and only the pending action is noted;
    // otherwise it goes at once. DestroyWindow can end in the deletion of this object, so no
    // member may be used after it.
    if (GetSkinContext().hideAnimation && m_pSkin && m_pSkin->GetShowHideAnimationFlag() &&
        m_pSkin->BeginHideAnimation())
      m_nPendingAction = 1;
    else
      DestroyWindow();
  } else if (control == m_pIos) {
    if (config) OpenUrl(config->IOSDownUrl);
  } else if (control == m_pAndroid) {
    if (config) OpenUrl(config->AndroidDownUrl);
  }
  return 0;
}

void CMobileDownLoadWnd::PostNcDestroy() {
  // A window that failed in its creation goes without its object: the caller still holds it and
  // the next showing tries again.
  if (!m_bWindowMade) return;
  // Cleared before the deletion, so the next showing makes a new object and does not use a dead
  // one.
  if (g_pMobileDownLoadWnd == this) g_pMobileDownLoadWnd = nullptr;
  delete this;
}

void ShowMobileDownLoadWnd(CWnd* owner, CSkinObjResBaseCom* anchor) {
  if (!anchor || !owner || !owner->GetSafeHwnd()) return;
  bool made = false;
  if (!g_pMobileDownLoadWnd) {
    g_pMobileDownLoadWnd = new CMobileDownLoadWnd(owner);  // deletes itself when its window goes
    made = true;
  }
  CMobileDownLoadWnd* popup = g_pMobileDownLoadWnd;
  // A pop-up that already has its window skips creation and is only moved and brought forward.
  if (made || !popup->GetSafeHwnd()) {
    popup->m_pOwner = owner;  // an object kept from a failed try may have outlived its first owner
    popup->Create(u"", owner->GetSafeHwnd());
    if (!popup->GetSafeHwnd()) return;
    // The tool window style keeps the pop-up off the taskbar.
    const LONG_PTR style = GetWindowLongPtrW(popup->GetSafeHwnd(), GWL_EXSTYLE);
    SetWindowLongPtrW(popup->GetSafeHwnd(), GWL_EXSTYLE, style | WS_EX_TOOLWINDOW);
  }
  const RECT a = anchor->GetRect();
  // The anchor's lower left corner is turned from the owner's client coordinates into screen ones.
  // If it lands at x = 500, the pop-up starts at 378 and keeps its own size.
  POINT corner{a.left, a.bottom};
  ClientToScreen(owner->GetSafeHwnd(), &corner);
  RECT window{};
  GetWindowRect(popup->GetSafeHwnd(), &window);
  MoveWindow(popup->GetSafeHwnd(), corner.x - kLeftOfAnchor, corner.y, window.right - window.left,
             window.bottom - window.top, TRUE);
  ShowWindow(popup->GetSafeHwnd(), SW_SHOWNORMAL);
  SetForegroundWindow(popup->GetSafeHwnd());
}
