#include "orvanta/room/info/VideoSingerInfoObj.h"

#include "orvanta/room/video/VideoShowObj.h"

bool CVideoSingerInfoObj::InitUI(CSkinObjResBaseCom* form, CWnd* /*unused*/) {
  if (!form || !g_pVideoShowOwnerWnd) return false;
  m_pForm = form;
  m_pOwner = g_pVideoShowOwnerWnd;
  m_pHead = form->GetObjectByCaption(SKL_TYPE_LOGO, u"LogoObj_SingerHead", 0);
  m_pName = form->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_SingerName", 0);
  m_pFans = form->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_FansNumber", 0);
  Reset();
  return true;
}

void CVideoSingerInfoObj::Reset() {}

void CVideoSingerInfoObj::SetSingerName(const std::string& /*nick*/) {}

void CVideoSingerInfoObj::SetFansNumber(int /*count*/) {}

void CVideoSingerInfoObj::SetHeadImage(uint32_t /*customHead*/, uint32_t /*defaultHead*/,
                                       const std::string& /*path*/) {}

void CVideoSingerInfoObj::SetFollowState(uint32_t /*state*/) {}

int CVideoSingerInfoObj::ToggleFollow(bool /*fromFansTask*/) {
  return 1;
}

bool CVideoSingerInfoObj::OnFollowReply(bool /*ok*/, const unsigned char* /*data*/, unsigned long /*size*/) {
  return true;
}

bool CVideoSingerInfoObj::OnNotifySingerFollowChange(
    const KChannelMsg::NotifySingerFollowChangeKChannel& /*message*/) {
  return false;
}

int CVideoSingerInfoObj::Draw(HDC hdc, const RECT* target, const RECT* update) {
  if (m_pForm && m_pForm->IsVisible() && hdc && target)
    m_pForm->DrawCurrentLayerEx(hdc, target, update ? update : target);
  return 1;
}
