// The chat input under the public chat: the rich edit, its prompt, the send and emoticon buttons.
#pragma once

#include "platform/mfc/afx.h"
#include "platform/mfc/cstring.h"
#include "platform/skin/skyloom.h"

class CVideoChatInputObj {
 public:
  CVideoChatInputObj() = default;
  CVideoChatInputObj(const CVideoChatInputObj&) = delete;
  CVideoChatInputObj& operator=(const CVideoChatInputObj&) = delete;

  // The chat's "UIForm_Send" and the room; false when either is missing.
  bool InitUI(CSkinObjResBaseCom* form, CWnd* owner);
  // True when the click was the input's, its prompt's or the send button's.
  bool OnClick(CSkinObjResBaseCom* control);
  void SendChat();
  // Puts a text into the input, emoticon tokens as pictures.
  void SetInputText(const CString& text);
  // The input's character format: "宋体", 9 points, grey.
  static CHARFORMATW DefaultCharFormat();

  CSKLRichEditCom* GetInput() const { return m_pInput; }         // "RichEdit_Send"
  CSkinObjResBaseCom* GetPrompt() const { return m_pPrompt; }    // "Static_SendPrompt"
  CSkinObjResBaseCom* GetSendButton() const { return m_pSend; }  // "Button_SendMsg"
  CSkinObjResBaseCom* GetFaceButton() const { return m_pFace; }  // "Button_VideoFace"

 private:
  CSkinObjResBaseCom* m_pForm = nullptr;
  CWnd* m_pOwner = nullptr;
  CSKLRichEditCom* m_pInput = nullptr;
  CSkinObjResBaseCom* m_pPrompt = nullptr;
  CSkinObjResBaseCom* m_pSend = nullptr;
  CSkinObjResBaseCom* m_pFace = nullptr;
};
