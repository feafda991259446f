#include "orvanta/room/chat/VideoPublicChatObj.h"

bool CVideoPublicChatObj::InitUI(CSkinObjResBaseCom* form, CWnd* owner) {
  if (!form || !owner) return false;
  m_pForm = form;
  m_pOwner = owner;
  CSkinObjResBaseCom* chat = form->GetObjectByCaption(SKL_TYPE_FORM, u"PublicChat", 0);
  if (chat) {
    m_show.InitUI(chat, owner);
    m_pFansTask = chat->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_FansTask", 0);
    if (m_pFansTask)
      m_pFansTaskAnimation = m_pFansTask->GetObjectByCaption(SKL_TYPE_ANIMATION, u"Animate_FansTask", 0);
  }
  m_input.InitUI(form->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_Send", 0), owner);
  if (CSkinObjResBaseCom* splitter = form->GetObjectByCaption(SKL_TYPE_FORM, u"Middle_Splitter", 0)) {
    m_pUp = splitter->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Up", 0);
    m_pDown = splitter->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Down", 0);
  }
  if (chat) m_sunshine.Init(chat->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_Collect_Sun", 0), owner);
  return true;
}

bool CVideoPublicChatObj::OnClick(CSkinObjResBaseCom* /*control*/) {
  return false;
}

bool CVideoPublicChatObj::OnRichEditNotify(const SKLRichEditNotify* /*record*/) {
  return false;
}

void CVideoPublicChatObj::ShowFansTaskButton(bool /*wanted*/) {}

void CVideoPublicChatObj::ShowFansTaskAnimation(bool /*show*/) {}
