#include "orvanta/room/info/VideoMyInfoObj.h"

#include <cstdio>
#include <memory>

#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/res/BitmapHelpers.h"
#include "platform/skin/skl_controls.h"

bool CVideoMyInfoObj::InitUI(CSkinObjResBaseCom* form, CWnd* owner) {
  if (!form || !owner) return false;
  m_pForm = form;
  m_pOwner = owner;
  m_pHead = form->GetObjectByCaption(SKL_TYPE_LOGO, u"LogoObj_MyHead", 0);
  m_pWealthCtrl = dynamic_cast<CSKLControlBaseCom*>(
      form->GetObjectByCaption(SKL_TYPE_FREEDRAW, u"SKLFreeDrawCtrl_Wealth", 0));
  m_pNickName =
      dynamic_cast<CSKLStaticCom*>(form->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_NickName", 0));
  Reset();
  return true;
}

// The badge paints into the wealth control once it has one, hidden until the channel model plays it;
// the name shows the own id until the host sends the nick name.
void CVideoMyInfoObj::Reset() {
  if (m_pWealthCtrl) {
    m_wealth.m_pControl = m_pWealthCtrl;
    m_pWealthCtrl->SetVisible2(FALSE, FALSE, 0);
  }
  if (m_pNickName) {
    const CMainCharacter* me = CMainCharacter::GetInstance();
    char id[16];
    snprintf(id, sizeof id, "%u", me ? me->m_dwUserId : 0U);
    m_pNickName->SetText2(AnsiToWide(id));
  }
}

void CVideoMyInfoObj::SetHeadImage(uint32_t customHead, uint32_t defaultHead, const CString& path) {
  auto* logo = dynamic_cast<CSKLLogoObjCom*>(m_pHead);
  if (!logo) return;
  const RECT rc = logo->GetRect();
  // The previous picture stays when none loads.
  if (HBITMAP round = LoadRoundUserHead(customHead ? TRUE : FALSE, static_cast<int>(defaultHead), path,
                                        rc.right - rc.left, rc.bottom - rc.top))
    logo->SetImageHandle(round);
}
