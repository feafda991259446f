#include "orvanta/room/lists/OpenGuardListObj.h"

bool COpenGuardListObj::InitUI(CSkinObjResBaseCom* form, CWnd* owner) {
  if (!form || !owner) return false;
  m_pForm = form;
  m_pOwner = owner;
  m_pOpen = form->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_OpenGuard", 0);
  m_pCount = form->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Num", 0);
  m_pRows = form->GetObjectByCaption(SKL_TYPE_SCROLLCONTAINER, u"ScrollContainer", 0);
  m_pNone = form->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_None", 0);
  return true;
}

void COpenGuardListObj::UpdateVisibility() {}

void COpenGuardListObj::RequestGuardList() {}

void COpenGuardListObj::ClearEntries() {}

void COpenGuardListObj::RebuildRows() {}

void COpenGuardListObj::FillRows() {}

void COpenGuardListObj::OnReturnPerformerCherishSeat(
    const KChannelMsg::ReturnPerformerCherishSeatKChannel& /*message*/) {}

void COpenGuardListObj::OnReturnNotifyCherishSeatChange(
    const KChannelMsg::ReturnNotifyCherishSeatChangeKChannel& /*message*/) {}

void COpenGuardListObj::SetUserHeadImage(uint32_t /*userId*/, uint32_t /*customHead*/,
                                         uint32_t /*defaultHead*/, const CString& /*path*/) {}

bool COpenGuardListObj::OnMouseEnter() {
  return false;
}

int COpenGuardListObj::OnTimer(UINT /*id*/) {
  return 0;
}

void COpenGuardListObj::Relayout() {}

void OnReturnNotifyGuardState(const KChannelMsg::ReturnNotifyGuardStateKChannel& /*message*/) {}
