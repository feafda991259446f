/*
 * Chooses the texts and the background for a rob answer and shows them in one reusable pop-up.
 * ShowFuLinMenRobResultWnd makes or finds the window and has to succeed before OnRtnRobFuLinMen
 * fills it. FuLinMenPrize::Of does the choosing without touching any control, and the window then
 * applies the result, its size and its button layout. The global pointer marks the live pop-up;
 * closing the window clears that pointer and deletes the object.
 */
#include "orvanta/gifts/events/FuLinMenRobResultWnd.h"

#include "common/SkinContext.h"
#include "orvanta/app/core/RoomServices.h"
#include "platform/skin/skl_controls.h"
#include "platform/win/win32.h"

CFuLinMenRobResultWnd* g_pFuLinMenRobResultWnd = nullptr;

namespace {

constexpr int kPrizeWidth = 266, kPrizeHeight = 207;
constexpr int kEmptyWidth = 282, kEmptyHeight = 168;
constexpr UINT kSizeOnly = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;

CString Number(uint32_t value) {
  CString text;
  text.Format(u"%u", value);  // counts past 2^31 stay positive
  return text;
}

// Hundredths of a coin as "whole.hundredths".
CString Coins(uint32_t hundredths) {
  CString text;
  // The two-digit padding keeps the value right: 1205 becomes "12.05" and 5 becomes "0.05".
  text.Format(u"%u.%02u", hundredths / 100, hundredths % 100);
  return text;
}

void SetText(CSkinObjResBaseCom* control, const CString& text) {
  // The cast yields null for a missing control as well as for one of another type, so callers may
  // pass either.
  if (auto* label = dynamic_cast<CSKLTextControlCom*>(control)) label->SetText2(text);
}

}  // namespace

FuLinMenPrize FuLinMenPrize::Of(const KChannelMsg::RtnRobFuLinMen& a) {
  FuLinMenPrize p;
  const uint32_t coin = a.coin(), keys = a.keys(), crystal = a.crystal(), candy = a.candy();
  const uint32_t extra = a.extandid(), extraCount = a.extandnum();
  auto pair = [&](CString first, uint32_t second, const char16_t* background) {
    p.promt2 = first;
    p.promt3 = Number(second);
    p.background = background;
  };
  // The first match wins, so pairs stand before single prizes: coin 150 with crystal 2 gives
  // "1.50", "2" and BG14, whereas a test for coin alone placed first would hide the crystal. Coin
  // with both crystal and candy takes the crystal pair.
  if (coin && crystal)
    pair(Coins(coin), crystal, u"BlessDoorNotify_BG14");
  else if (coin && candy)
    pair(Coins(coin), candy, u"BlessDoorNotify_BG12");
  else if (keys && candy)
    pair(Number(keys), candy, u"BlessDoorNotify_BG11");
  else if (extra == 1027 && candy)
    pair(Number(extraCount), candy, u"BlessDoorNotify_BG9");
  else if (extra == 1011 && candy)
    pair(Number(extraCount), candy, u"BlessDoorNotify_BG10");
  else if (extra == 1029 && candy)
    pair(Number(extraCount), candy, u"BlessDoorNotify_BG15");
  else if (extra == 1033 && candy)
    pair(Number(extraCount), candy, u"BlessDoorNotify_BG13");
  else if (coin) {
    p.promt1 = Number(coin);  // the hundredths as they come: 150 shows "150"
    p.background = u"BlessDoorNotify_BG1";
  } else if (keys) {
    p.promt1 = Number(keys);
    p.background = u"BlessDoorNotify_BG2";
  } else if (candy) {
    p.promt1 = Number(candy);
    p.background = u"BlessDoorNotify_BG4";
  } else {
    // The background keeps its default, BG7, and all three texts stay empty.
    p.noPrize = true;
  }
  return p;
}

CFuLinMenRobResultWnd::CFuLinMenRobResultWnd(CWnd* owner)
    : CPembaBaseWnd(u"Skyloom_BlessDoor", owner, kBaseWndClose | kBaseWndMin) {}

int CFuLinMenRobResultWnd::OnCreate(LPCREATESTRUCT cs) {
  // The base class runs first because the lookups below need its form. Without a form the window
  // still opens and the control pointers stay null, which their users check.
  if (CPembaBaseWnd::OnCreate(cs) == -1) return -1;
  if (m_pFgForm) {
    m_pBtnDeter = m_pFgForm->GetObjectByCaption(SKL_TYPE_BUTTON, u"Btn_Deter", 0);
    m_pPromt2 = m_pFgForm->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Promt2", 0);
    m_pPromt3 = m_pFgForm->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Promt3", 0);
    m_pPromt1 = m_pFgForm->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Promt1", 0);
    m_pBtnFollow = m_pFgForm->GetObjectByCaption(SKL_TYPE_BUTTON, u"Btn_Follow", 0);
  }
  return 0;
}

LRESULT CFuLinMenRobResultWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SKL_CLICK) {
    // The message carries the clicked control's pointer in wParam.
    OnSklClick(reinterpret_cast<CSkinObjResBaseCom*>(wParam));
    return 0;
  }
  return CPembaBaseWnd::WindowProc(msg, wParam, lParam);
}

void CFuLinMenRobResultWnd::OnSklClick(CSkinObjResBaseCom* control) {
  if (!control) return;
  if (control == m_pBtnClose || control == m_pBtnDeter) {
    // Destroying the window ends in PostNcDestroy, which deletes this object, so no member may be
    // touched afterwards.
    DestroyWindow();
    return;
  }
  if (control == m_pBtnFollow && LiveRoomWindow()) RoomServices().ToggleFollowPerformer();
}

void CFuLinMenRobResultWnd::PostNcDestroy() {
  // The pointer is cleared before the delete so that the next answer makes a new pop-up.
  if (g_pFuLinMenRobResultWnd == this) g_pFuLinMenRobResultWnd = nullptr;
  delete this;
}

void CFuLinMenRobResultWnd::MoveDeter(int x) {
  if (!m_pBtnDeter) return;
  // The form's coordinates: the button keeps its width and its height.
  const RECT r = m_pBtnDeter->GetRect(m_pSkin);
  m_pBtnDeter->SetRect(RECT{x, r.top, x + (r.right - r.left), r.bottom}, m_pSkin, TRUE);
}

void CFuLinMenRobResultWnd::OnRtnRobFuLinMen(const KChannelMsg::RtnRobFuLinMen& answer) {
  const FuLinMenPrize prize = FuLinMenPrize::Of(answer);
  if (m_pPromt1 && m_pPromt2 && m_pPromt3) {
    // Empty strings are written too, which wipes the texts of an earlier answer when the pop-up is
    // reused.
    SetText(m_pPromt2, prize.promt2);
    SetText(m_pPromt3, prize.promt3);
    SetText(m_pPromt1, prize.promt1);
  }
  CSKLRes* skin = GetSkinContext().skin;
  if (auto* image =
          skin ? dynamic_cast<CSKLImageCom*>(skin->GetResObject(SKL_RES_IMAGE, prize.background.c_str()))
               : nullptr;
      image && m_pSkin) {
    m_pSkin->SetBackgroundImage(image);
    m_pSkin->DirectDraw(TRUE);
  }
  if (prize.noPrize) {
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, kEmptyWidth, kEmptyHeight, kSizeOnly);
    // Without a live room there is nobody to follow, so this counts as following and hides the
    // follow button.
    const bool following = !LiveRoomWindow() || RoomServices().IsFollowingPerformer();
    if (m_pBtnFollow) m_pBtnFollow->SetVisible2(following ? FALSE : TRUE, TRUE, 0);
    SetText(m_pBtnDeter, u"蓄势待发");
    // The confirm button sits at x 10 while the follow button is visible and at 75 when it stands
    // alone.
    MoveDeter(following ? 75 : 10);
  } else {
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, kPrizeWidth, kPrizeHeight, kSizeOnly);
    SetText(m_pBtnDeter, u"赚到了");
    MoveDeter(70);
    if (m_pBtnFollow) m_pBtnFollow->SetVisible2(FALSE, TRUE, 0);
  }
}

CFuLinMenRobResultWnd* ShowFuLinMenRobResultWnd(CWnd* owner) {
  // An existing pop-up is reused as it is; `owner` matters only when one has to be made.
  if (!g_pFuLinMenRobResultWnd) {
    if (!owner || !owner->GetSafeHwnd()) return nullptr;
    auto* popup = new CFuLinMenRobResultWnd(owner);  // deletes itself when its window goes
    g_pFuLinMenRobResultWnd = popup;
    if (!popup->Create(u"", owner->GetSafeHwnd())) {
      // A creation that fails after the window exists has already deleted the object through
      // PostNcDestroy, which also cleared the global. The pointer comparison therefore comes
      // first: it keeps both the handle check and the delete off a freed object.
      if (g_pFuLinMenRobResultWnd == popup && !popup->GetSafeHwnd()) {
        g_pFuLinMenRobResultWnd = nullptr;
        delete popup;
      }
      return nullptr;
    }
  }
  CFuLinMenRobResultWnd* popup = g_pFuLinMenRobResultWnd;
  if (!popup || !popup->GetSafeHwnd()) return nullptr;
  ::ShowWindow(popup->GetSafeHwnd(), SW_SHOW);
  ::SetForegroundWindow(popup->GetSafeHwnd());
  return popup;
}
