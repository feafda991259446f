#include "orvanta/room/chat/VideoChatInputObj.h"

bool CVideoChatInputObj::InitUI(CSkinObjResBaseCom* form, CWnd* owner) {
  if (!form || !owner) return false;
  m_pForm = form;
  m_pOwner = owner;
  m_pInput = dynamic_cast<CSKLRichEditCom*>(form->GetObjectByCaption(SKL_TYPE_RICHEDIT, u"RichEdit_Send", 0));
  m_pPrompt = form->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_SendPrompt", 0);
  m_pSend = form->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_SendMsg", 0);
  m_pFace = form->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_VideoFace", 0);
  return true;
}

bool CVideoChatInputObj::OnClick(CSkinObjResBaseCom* /*control*/) {
  return false;
}

void CVideoChatInputObj::SendChat() {}

void CVideoChatInputObj::SetInputText(const CString& /*text*/) {}
