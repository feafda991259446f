/*
 * Runs the chat's input row: it finds the rich edit and the controls around it by caption,
 * prepares the edit for emoticons and turns a click on the send button into a public chat request.
 * InitUI has to come first, because the other methods work through the pointers it stores. On a
 * send the edit's content is read as token text, offered to an open bonus window, run through two
 * text filters and then passed on. SetInputText goes the other way and puts token text into the
 * edit.
 */
#include "orvanta/room/chat/VideoChatInputObj.h"

#include <cstring>

#include "orvanta/Net/ChannelRequests.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/ProgramContext.h"
#include "orvanta/app/text/EmoticonText.h"
#include "orvanta/app/text/SensitiveWordFilter.h"
#include "orvanta/gifts/redpackets/VideoShowBonusWnd.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "platform/gfx/gdi.h"
#include "platform/skin/skl_richedit.h"
#include "platform/win/messages.h"

namespace {
constexpr int kGammaPack = 2;  // packgamma among the program's image packs
constexpr int kFreeEmoticons = 95;
// Character heights are in twips, a twentieth of a point, so 180 / 20 gives 9 points.
constexpr LONG kInputHeightTwips = 180;
}  // namespace

bool CVideoChatInputObj::InitUI(CSkinObjResBaseCom* form, CWnd* owner) {
  if (!form || !owner) return false;
  m_pForm = form;
  m_pOwner = owner;
  m_pInput = dynamic_cast<CSKLRichEditCom*>(form->GetObjectByCaption(SKL_TYPE_RICHEDIT, u"RichEdit_Send", 0));
  m_pPrompt = form->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_SendPrompt", 0);
  m_pSend = form->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_SendMsg", 0);
  m_pFace = form->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_VideoFace", 0);
  // A control the form lacks leaves its pointer null and InitUI still returns true, so the other
  // methods test each pointer before they use it.
  if (m_pInput) {
    m_pInput->SetEditStyle(WS_CHILD | WS_VSCROLL | ES_SELECTIONBAR | ES_SAVESEL | ES_WANTRETURN |
                           ES_NOHIDESEL | ES_AUTOVSCROLL | ES_MULTILINE);
    if (const CProgramContext* context = CProgramContext::GetInstance())
      m_pInput->SetEmoticonModule(context->m_hResourceDlls[kGammaPack]);
    m_pInput->SetParams({2070, 3000, 2000, 2069, 1000, 64});
    m_pInput->SetSwitches({1, 1, 1});
    m_pInput->AddEmoticonSet(0, 0, kFreeEmoticons);
    m_pInput->SetDefaultCharFormat(DefaultCharFormat());
  }
  return true;
}

CHARFORMATW CVideoChatInputObj::DefaultCharFormat() {
  CHARFORMATW format{};
  format.cbSize = sizeof(format);
  format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR | CFM_SIZE | CFM_FACE | CFM_CHARSET;
  format.yHeight = kInputHeightTwips;
  format.crTextColor = RGB(181, 181, 181);
  format.bCharSet = DEFAULT_CHARSET;
  // The size of the literal includes its ending zero, so the name arrives terminated.
  std::memcpy(format.szFaceName, u"宋体", sizeof(u"宋体"));
  return format;
}

bool CVideoChatInputObj::OnClick(CSkinObjResBaseCom* control) {
  if (!control) return false;
  if (control == m_pInput || control == m_pPrompt) {
    if (m_pPrompt) m_pPrompt->SetVisible2(FALSE, TRUE, 0);
    if (m_pInput) {
      m_pInput->SetFocus();
      m_pInput->DirectDraw();
    }
    return true;
  }
  if (control == m_pSend) {
    SendChat();
    return true;
  }
  // The emoticon button falls through to here; false lets the caller try its other handlers.
  return false;
}

void CVideoChatInputObj::SendChat() {
  const CMainCharacter* me = CMainCharacter::GetInstance();
  // Guests are turned away before the edit is read, so their draft stays in it.
  if (me && me->m_bGuest) {
    if (CVideoRoomMainWnd* room = GetLiveRoomWindow())
      room->m_publicChat.GetChatShow().AppendGuestLoginTip(u"游客不可进行文字聊天，请");
    return;
  }
  if (!m_pInput || m_pInput->GetTextLength() == 0) return;
  // The bonus window gets the text before the two filters run, so it sees the message as it was
  // typed.
  CString text(m_pInput->GetTokenText().c_str());
  // A password packet's password grabs it and still goes out as chat.
  if (g_pVideoShowBonusWnd && g_pVideoShowBonusWnd->GetSafeHwnd()) g_pVideoShowBonusWnd->TryPassword(text);
  StripEmoticonTokens(text);
  FilterSensitiveWords(text);
  SendRequestPublicChatKChannel(text);
  m_pInput->Clear();
  m_pInput->SetFocus();
  m_pInput->DirectDraw();
}

void CVideoChatInputObj::SetInputText(const CString& text) {
  if (!m_pInput) return;
  if (m_pPrompt) m_pPrompt->SetVisible2(FALSE, TRUE, 0);
  InsertEmoticonText(m_pInput, text);
}
