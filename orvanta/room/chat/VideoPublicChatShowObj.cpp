#include "orvanta/room/chat/VideoPublicChatShowObj.h"

bool CVideoPublicChatShowObj::InitUI(CSkinObjResBaseCom* form, CWnd* owner) {
  if (!form || !owner) return false;
  m_pForm = form;
  m_pOwner = owner;
  m_pDisplay = form->GetObjectByCaption(SKL_TYPE_SHOWRICHEDIT, u"SKLShowRichEdit_PublicChat", 0);
  m_pEnd = form->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_End", 0);
  return true;
}

bool CVideoPublicChatShowObj::OnRichEditNotify(const SKLRichEditNotify* /*record*/) {
  return false;
}

void CVideoPublicChatShowObj::ShowUserMenu(uint32_t /*userId*/) {}

void CVideoPublicChatShowObj::UpdateUserMenu(uint32_t /*userId*/, bool /*flag*/) {}

bool CVideoPublicChatShowObj::OnMenuCommand(UINT /*itemId*/) {
  return false;
}

void CVideoPublicChatShowObj::AppendGuestLoginTip(const CString& /*lead*/) {}

bool CVideoPublicChatShowObj::OnNotifyPublicChat(const KChannelMsg::NotifyPublicChatKChannel& /*message*/) {
  return false;
}

void CVideoPublicChatShowObj::AppendRedPacketNotice(const CString& /*name*/, uint64_t /*channelId*/,
                                                    uint32_t /*amount*/, uint32_t /*userId*/) {}

void CVideoPublicChatShowObj::AppendRedPacketResultNotice(const CString& /*name*/, uint32_t /*total*/,
                                                          uint32_t /*grabbers*/, uint32_t /*amount*/,
                                                          uint32_t /*packageId*/, uint32_t /*packageCount*/,
                                                          uint32_t /*package2Id*/,
                                                          uint32_t /*package2Count*/) {}

void CVideoPublicChatShowObj::AppendHairyCrabCouponNotice(const CString& /*name*/,
                                                          const CString& /*discount*/) {}

void CVideoPublicChatShowObj::OnNotifySingerWinsActivity(
    const KChannelMsg::NotifySingerWinsActivity& /*message*/) {}

void CVideoPublicChatShowObj::OnNotifySingerAccomplish(
    const KChannelMsg::NotifySingerAccomplish& /*message*/) {}

void CVideoPublicChatShowObj::OnNotifyChannelRobInfo(const KChannelMsg::NotifyChannelRobInfo& /*message*/) {}

void CVideoPublicChatShowObj::AppendVideoMsgCommon(const std::string& /*json*/) {}

bool OnReturnPublicChat(const KChannelMsg::ReturnPublicChatKChannel& /*message*/) {
  return true;
}
