#include "orvanta/room/chat/VideoSceneMsgShowObj.h"

bool CVideoSceneMsgShowObj::InitUI(CSkinObjResBaseCom* form, CWnd* owner) {
  if (!form || !owner) return false;
  m_pForm = form;
  m_pOwner = owner;
  return true;
}

bool CVideoSceneMsgShowObj::OnClick(CSkinObjResBaseCom* /*control*/) {
  return false;
}

bool CVideoSceneMsgShowObj::OnRichEditNotify(const SKLRichEditNotify* /*record*/) {
  return false;
}

void CVideoSceneMsgShowObj::UpdateDoubleButton() {}

void CVideoSceneMsgShowObj::UpdateBonusButton() {}

bool CVideoSceneMsgShowObj::OnNotifyPresentItem(const KChannelMsg::NotifyPresentItemKChannel& /*message*/) {
  return false;
}

bool CVideoSceneMsgShowObj::OnNotifyEnter(const KChannelMsg::NotifyEnterKChannel& /*message*/) {
  return false;
}

int CVideoSceneMsgShowObj::OnTimer(UINT /*id*/) {
  return 0;
}
