#include "orvanta/room/info/VideoMyInfoObj.h"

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

// The badge paints into the wealth control once it has one; the rest comes later.
void CVideoMyInfoObj::Reset() {
  if (m_pWealthCtrl) m_wealth.m_pControl = m_pWealthCtrl;
}

void CVideoMyInfoObj::SetHeadImage(uint32_t /*customHead*/, uint32_t /*defaultHead*/,
                                   const CString& /*path*/) {}
