#include "orvanta/gifts/events/VideoLiveSingerTaskObj.h"

int CVideoLiveSingerTaskObj::Init(CSkinObjResBaseCom* form, CWnd* owner) {
  if (!form || !owner) return 0;
  m_pOwner = owner;
  m_pTaskForm = form;
  m_pTipsForm = form->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_Tips", 0);
  m_pTaskIcon = form->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_TaskIcon", 0);
  return 1;
}

void CVideoLiveSingerTaskObj::OnNotifySingerTaskInfo(
    const KChannelMsg::NotifySingerTaskInfoKChannel& /*message*/) {}

int CVideoLiveSingerTaskObj::OnMouseEnter(CSkinObjResBaseCom* /*control*/) {
  return 0;
}

void CVideoLiveSingerTaskObj::Hide() {}

void CVideoLiveSingerTaskObj::UpdateLuckyStar() {}

int CVideoLiveSingerTaskObj::OnTimer(UINT /*id*/) {
  return 0;
}
