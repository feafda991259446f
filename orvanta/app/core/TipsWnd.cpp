/*
 * Runs both pop-ups from window creation to self-deletion, with software timer 1 driving each. The
 * notice arms its timer while being created and closes when it fires. The guest tip is a single
 * reused window: showing it places it over its anchor and starts a one-second check that hides it
 * once the cursor has left both. Hiding keeps the object; only the end of the window deletes it
 * and clears the global pointer.
 */
#include "orvanta/app/core/TipsWnd.h"

#include "common/SkinContext.h"
#include "orvanta/app/core/Helpers.h"
#include "platform/win/win32.h"

CGuestAccountTipsWnd* g_pGuestAccountTips = nullptr;

CSysMsgTipsWnd::CSysMsgTipsWnd(CWnd* owner, const CString& text, uint32_t delayMs)
    : CPembaBaseWnd(u"Skyloom_SysTips", owner, 16), m_strText(text), m_dwDelay(delayMs) {}

int CSysMsgTipsWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CPembaBaseWnd::OnCreate(cs) == -1) return -1;
  if (m_pFgForm) {
    m_pTipsText =
        dynamic_cast<CSKLStaticCom*>(m_pFgForm->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Tips", 0));
    if (m_pTipsText) {
      m_pTipsText->SetText2(m_strText);
      const RECT r = m_pTipsText->GetRect(nullptr);
      // Fits the window to the text plus a margin: a text of 180 by 30 gives 200 by 40. SWP_NOMOVE
      // is not passed, so the window also goes to 0,0 and has to be placed after creation.
      SetWindowPos(nullptr, 0, 0, r.right - r.left + 20, r.bottom - r.top + 10,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
    }
  }
  // SetTimer ignores an interval of 0, so a notice with no delay stays until something else closes
  // it.
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->SetTimer(this, 1, m_dwDelay, 1);
  return 1;
}

int CSysMsgTipsWnd::OnTimer(UINT id) {
  if (id != 1 || !m_hWnd) return 0;
  // If a hide animation starts, the window is not destroyed here. Otherwise DestroyWindow ends in
  // `delete this`, so no member may be touched after it; the running tick survives because the
  // destructor only marks the timer entry as killed.
  if (GetSkinContext().hideAnimation && m_pSkin && m_pSkin->GetShowHideAnimationFlag() &&
      m_pSkin->BeginHideAnimation())
    m_nPendingAction = 1;
  else
    DestroyWindow();
  return 0;
}

void CSysMsgTipsWnd::PostNcDestroy() {
  delete this;
}

CGuestAccountTipsWnd::CGuestAccountTipsWnd(CWnd* owner) : CPembaBaseWnd(u"Skyloom_GuestTips", owner, 16) {}

int CGuestAccountTipsWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CPembaBaseWnd::OnCreate(cs) == -1) return -1;
  if (m_pFgForm) {
    m_pBtnOk = m_pFgForm->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Deter", 0);
    m_pBtnSignIn = m_pFgForm->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_SignIn", 0);
    m_pBtnRegister = m_pFgForm->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Register", 0);
  }
  return 1;
}

int CGuestAccountTipsWnd::OnTimer(UINT id) {
  if (id != 1) return 0;
  if (m_hWnd && IsWindowVisible()) {
    RECT own{};
    GetWindowRect(&own);
    POINT cursor{};
    GetCursorPos(&cursor);
    auto inside = [&](const RECT& r) {
      // Right and bottom edges are outside, as usual for a RECT. The tip's bottom is the anchor's
      // top, so the cursor can cross between them without a gap.
      return cursor.x >= r.left && cursor.x < r.right && cursor.y >= r.top && cursor.y < r.bottom;
    };
    if (!inside(own) && !inside(m_rcAnchor)) HideTipsWnd(this);
  } else {
    // The tip was hidden or closed some other way, so the check stops itself.
    if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, 1);
  }
  return 0;
}

LRESULT CGuestAccountTipsWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SKL_CLICK) return OnSklClick(wParam, lParam);
  return CPembaBaseWnd::WindowProc(msg, wParam, lParam);
}

LRESULT CGuestAccountTipsWnd::OnSklClick(WPARAM wParam, LPARAM) {
  auto* control = reinterpret_cast<CSkinObjResBaseCom*>(wParam);
  // The button pointers stay null without a form, so a null control would otherwise match the
  // first of them.
  if (!control) return 1;
  if (control == m_pBtnOk) {
    HideTipsWnd(this);
  } else if (control == m_pBtnSignIn) {
    HideTipsWnd(this);
    LaunchProgram(u"pemba.exe", nullptr);
  } else if (control == m_pBtnRegister) {
    HideTipsWnd(this);
    LaunchProgram(u"pemba.exe", u" -openRegisterWnd");
  }
  return 0;
}

void CGuestAccountTipsWnd::PostNcDestroy() {
  if (g_pGuestAccountTips == this) g_pGuestAccountTips = nullptr;
  delete this;
}

void ShowGuestAccountTips(CWnd* owner, CSkinObjResBaseCom* anchor) {
  if (!anchor || !owner || !owner->m_hWnd) return;
  if (!g_pGuestAccountTips)
    g_pGuestAccountTips = new CGuestAccountTipsWnd(owner);  // deletes itself with its window
  CGuestAccountTipsWnd* tips = g_pGuestAccountTips;
  // Also true after a failed Create: the object is kept and the next call tries again.
  if (!tips->m_hWnd) {
    tips->Create(u"", owner->m_hWnd);
    if (tips->m_hWnd) tips->ModifyStyleEx(0, WS_EX_TOOLWINDOW);
  }
  if (!tips->m_hWnd) return;
  RECT anchorRect = anchor->GetRect(nullptr);
  POINT topLeft{anchorRect.left, anchorRect.top}, bottomRight{anchorRect.right, anchorRect.bottom};
  // The control's rectangle is relative to the owner's client area, while the cursor check works
  // in screen coordinates.
  owner->ClientToScreen(&topLeft);
  owner->ClientToScreen(&bottomRight);
  tips->m_rcAnchor = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  RECT own{};
  tips->GetWindowRect(&own);
  const int w = own.right - own.left, h = own.bottom - own.top;
  const int left = tips->m_rcAnchor.left - 150;
  // An anchor at 400,500 and a tip 120 high put the tip at 250,380, its bottom edge on the
  // anchor's top.
  tips->MoveWindow(left, tips->m_rcAnchor.top - h, w, h, TRUE);
  tips->ShowWindow(SW_SHOWNORMAL);
  tips->SetForegroundWindow();
  // Showing the tip again re-arms the same entry and restarts its full second.
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->SetTimer(tips, 1, 1000, 1);
}

void HideTipsWnd(CGuestAccountTipsWnd* tips) {
  if (!tips) return;
  if (tips->m_hWnd) tips->ShowWindow(SW_HIDE);
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(tips, 1);
}
