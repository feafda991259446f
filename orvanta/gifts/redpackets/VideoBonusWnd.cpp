/*
 * Lets the user choose between two kinds of red packet and opens the send window for the choice.
 * OnCreate shows each button only if its activity switch is on. A click hands the matching kind to
 * ShowVideoThrowBonusWnd and then closes the chooser. One chooser exists at a time, held in a
 * global from its creation until PostNcDestroy.
 */
#include "orvanta/gifts/redpackets/VideoBonusWnd.h"

#include "orvanta/app/host/ActivitySwitch.h"
#include "orvanta/gifts/redpackets/RedPacketRoom.h"
#include "orvanta/gifts/redpackets/VideoThrowBonusWnd.h"
#include "platform/win/window.h"

CVideoBonusWnd* g_pVideoBonusWnd = nullptr;

namespace {

constexpr int kRoomLeft = 762;
constexpr int kRoomTop = 70;
constexpr int kSwitchNormalCaption = 13;  // shows "Btn_NormalBonus"
constexpr int kSwitchFansCaption = 14;    // shows "Btn_FansBonus"
// The captions and the kinds they open are crossed, as the server's switches expect.
constexpr uint32_t kFansCaptionKind = 0;
constexpr uint32_t kNormalCaptionKind = 2;

bool SwitchOn(int id) {
  const CActivitySwitch* switches = CActivitySwitch::GetInstance();
  // Without the switch object both switches count as off, and neither button shows.
  return switches && switches->IsOpen(id) != 0;
}

}  // namespace

CVideoBonusWnd::CVideoBonusWnd(CWnd* owner)
    : CPembaBaseWnd(u"Skyloom_Bonus", owner, kBaseWndClose | kBaseWndMin) {}

int CVideoBonusWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CPembaBaseWnd::OnCreate(cs) == -1) return -1;
  if (m_pFgForm) {
    m_pClose = m_pFgForm->GetObjectByCaption(SKL_TYPE_BUTTON, u"Btn_Close", 0);
    m_pFans = m_pFgForm->GetObjectByCaption(SKL_TYPE_BUTTON, u"Btn_FansBonus", 0);
    m_pNormal = m_pFgForm->GetObjectByCaption(SKL_TYPE_BUTTON, u"Btn_NormalBonus", 0);
  }
  // The switches are read once, at creation; a later change does not reach a window that already
  // exists.
  if (m_pFans) m_pFans->SetVisible2(SwitchOn(kSwitchFansCaption) ? TRUE : FALSE, TRUE, 0);
  if (m_pNormal) m_pNormal->SetVisible2(SwitchOn(kSwitchNormalCaption) ? TRUE : FALSE, TRUE, 0);
  PlaceBesideRoom(this, kRoomLeft, kRoomTop);
  return 0;
}

LRESULT CVideoBonusWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SKL_CLICK) return OnSklClick(reinterpret_cast<CSkinObjResBaseCom*>(wParam));
  return CPembaBaseWnd::WindowProc(msg, wParam, lParam);
}

void CVideoBonusWnd::PostNcDestroy() {
  if (g_pVideoBonusWnd == this) g_pVideoBonusWnd = nullptr;
  delete this;
}

void CVideoBonusWnd::UpdatePosition() {
  PlaceBesideRoom(this, kRoomLeft, kRoomTop);
}

LRESULT CVideoBonusWnd::OnSklClick(CSkinObjResBaseCom* control) {
  // A button missing from the skin is null as well, so a null click must not get as far as the
  // comparisons.
  if (!control) return 0;
  if (control == m_pClose) {
    CloseOrHide(true);
  } else if (control == m_pFans || control == m_pNormal) {
    ShowVideoThrowBonusWnd(m_pOwner, control == m_pFans ? kFansCaptionKind : kNormalCaptionKind);
    // The global is compared before any member is used. Should the call above have destroyed this
    // window, PostNcDestroy has cleared the pointer, and the test stops before touching a deleted
    // object.
    if (g_pVideoBonusWnd == this && GetSafeHwnd()) CloseOrHide(true);
  }
  return 0;
}

void ShowVideoBonusWnd(CWnd* owner) {
  if (!g_pVideoBonusWnd) {
    if (!owner || !owner->GetSafeHwnd()) return;
    // Deletes itself when its window goes, and when the window cannot be made.
    auto* chooser = new CVideoBonusWnd(owner);
    if (!chooser->Create(u"", owner->GetSafeHwnd())) return;
    // A failed creation returns earlier and leaves the global null, so the next call can try
    // again.
    g_pVideoBonusWnd = chooser;
  }
  // Both calls below need a live handle; unlike the pending-winnings window, this one asks for the
  // foreground.
  const HWND hwnd = g_pVideoBonusWnd->GetSafeHwnd();
  if (!hwnd) return;
  ::ShowWindow(hwnd, SW_SHOW);
  ::SetForegroundWindow(hwnd);
}
