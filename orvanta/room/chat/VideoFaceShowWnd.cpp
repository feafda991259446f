/*
 * Hosts the emoticon grid in a pop-up window and passes window messages on to it. CreateAndShowUI
 * stores the owner and the anchor before it creates the window, because OnCreate runs during
 * Create and binds the grid from them. From then on WindowProc sends mouse messages and paint
 * requests to the grid, tab changes to OnTabChanged and skin clicks to the member buttons. Losing
 * activation hides the window instead of destroying it, so the next opening finds the same window
 * and grid.
 */
#include "orvanta/room/chat/VideoFaceShowWnd.h"

#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/host/HostLink.h"
#include "platform/display/key_state.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace {
constexpr int kFaceWndFlags = 16;
constexpr uint32_t kCodeVip = 15;

POINT PointOf(LPARAM lParam) {
  // Client coordinates are signed 16-bit values. The cast keeps a point left of or above the
  // window negative: 0xFFFF becomes -1, not 65535.
  return POINT{static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
}
}  // namespace

CVideoFaceShowWnd::CVideoFaceShowWnd(CWnd* /*unused*/)
    : CPembaBaseWnd(u"Skyloom_VideoShowFace", nullptr, kFaceWndFlags) {}

void CVideoFaceShowWnd::CreateAndShowUI(CWnd* owner, CSkinObjResBaseCom* anchor) {
  if (!owner || !anchor) {
    WriteLog("[%s] 参数错误\n", "CVideoFaceShowWnd::CreateAndShowUI");
    return;
  }
  m_pFaceOwner = owner;
  m_pAnchor = anchor;
  if (!GetSafeHwnd()) {
    if (!Create(u"表情", owner->GetSafeHwnd())) return;
    ModifyStyleEx(0, WS_EX_TOOLWINDOW);
  }
  RECT a = anchor->GetRect();
  owner->ClientToScreen(&a);
  RECT mine{};
  GetWindowRect(&mine);
  const int w = mine.right - mine.left, h = mine.bottom - mine.top;
  // Puts the window's bottom edge on the anchor's top edge: with the anchor at 600 and a height of
  // 250, the top is 350. This call only moves the window; ShowWindow then activates it, which the
  // hiding on deactivation relies on.
  SetWindowPos(nullptr, a.left - 50, a.top - h, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(SW_SHOWNORMAL);
}

void CVideoFaceShowWnd::HideThirdTab() {
  if (m_pTab) m_pTab->SetItemVisible(2, FALSE);
}

int CVideoFaceShowWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CPembaBaseWnd::OnCreate(cs) == -1) return -1;
  // A missing skin or tab control gives 1, not the -1 that stops creation, so the window still
  // opens, without a grid.
  if (!m_pSkin) return 1;
  m_pTab =
      dynamic_cast<CSKLTabCtrlCom*>(m_pSkin->GetObjectByCaption(SKL_TYPE_TAB, u"TabCtrl_VideoShowFace", 0));
  if (!m_pTab) return 1;
  m_pDraw = m_pTab->GetObjectByCaption(SKL_TYPE_FREEDRAW, u"SKLFreeDrawCtrl_VideoShowFace", 0);
  m_pOpenVip = m_pTab->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_OpenVIP", 0);
  m_pVipIntroduce = m_pTab->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_VIPIntroduce", 0);
  m_pVipOpen = m_pTab->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_VIPOpen", 0);
  HideThirdTab();
  // The target is the input the picker was first opened for.
  if (m_pDraw && m_pAnchor && m_pFaceOwner) {
    m_grid.Bind(m_pDraw, m_pFaceOwner, dynamic_cast<CSKLRichEditCom*>(m_pAnchor));
    m_grid.LoadSet(0);
  }
  return 1;
}

void CVideoFaceShowWnd::OnTabChanged(int index) {
  if (index == 0) {
    m_grid.LoadSet(0);
  } else if (index == 1) {
    const CMainCharacter* me = CMainCharacter::GetInstance();
    const uint16_t level = me ? me->m_wMemberLevel : 0;
    // Levels 1 to 3 count as member, and a missing character counts as level 0. Others get the
    // membership text in place of the grid, and the set loaded before stays in memory.
    if (level < 1 || level > 3) {
      if (m_pOpenVip) m_pOpenVip->SetVisible2(TRUE, TRUE, 0);
      if (m_pDraw) m_pDraw->SetVisible2(FALSE, TRUE, 0);
      return;
    }
    m_grid.LoadSet(4);
  }
  if (m_pOpenVip) m_pOpenVip->SetVisible2(FALSE, TRUE, 0);
  if (m_pDraw) m_pDraw->SetVisible2(TRUE, TRUE, 0);
}

bool CVideoFaceShowWnd::OnClick(CSkinObjResBaseCom* control) {
  if (!control || (control != m_pVipIntroduce && control != m_pVipOpen)) return false;
  // Both buttons send the same code; the second value tells them apart, 1 for the introduction and
  // 0 for opening.
  SendHostCode(kCodeVip, control == m_pVipIntroduce ? 1 : 0);
  if (m_pTab) m_pTab->SetCurSel(0, TRUE);
  return true;
}

LRESULT CVideoFaceShowWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ACTIVATE:
      // The low word holds the activation state and the high word the minimized flag, so only the
      // low word is compared.
      if ((wParam & 0xFFFF) == WA_INACTIVE && IsWindowVisible()) ShowWindow(SW_HIDE);
      break;
    case WM_MOUSEMOVE:
      if (m_pDraw) m_grid.OnMouseMove(PointOf(lParam));
      break;
    case WM_LBUTTONUP:
      if (m_pDraw) m_grid.OnLButtonUp(PointOf(lParam), (GetKeyState(VK_CONTROL) & 0x8000) != 0);
      break;
    case WM_SKL_CLICK:
      if (!wParam) return 1;
      OnClick(reinterpret_cast<CSkinObjResBaseCom*>(wParam));
      return 0;
    case WM_SKL_TABCHANGED:
      if (m_pTab && reinterpret_cast<CSkinObjResBaseCom*>(lParam) == m_pTab)
        OnTabChanged(static_cast<int>(wParam));
      return 0;
    case WM_SKL_FREEDRAW: {
      auto* info = reinterpret_cast<SKLFreeDrawInfo*>(wParam);
      // Paint requests from other controls go on to the base class.
      if (info && info->control == m_pDraw) {
        m_grid.Paint(info);
        return 0;
      }
      break;
    }
    default: break;
  }
  return CPembaBaseWnd::WindowProc(msg, wParam, lParam);
}
