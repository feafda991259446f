// The public chat panel: the chat display, the chat input with its emoticon pop-up, the splitter
// buttons, the fans-task button and the sunshine widget.
#pragma once

#include "orvanta/gifts/events/SunshineItemCollectObj.h"
#include "orvanta/room/chat/VideoChatInputObj.h"
#include "orvanta/room/chat/VideoFaceShowWnd.h"
#include "orvanta/room/chat/VideoPublicChatShowObj.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CVideoPublicChatObj {
 public:
  CVideoPublicChatObj() = default;
  CVideoPublicChatObj(const CVideoPublicChatObj&) = delete;
  CVideoPublicChatObj& operator=(const CVideoPublicChatObj&) = delete;

  // The room's "UIForm_PublicChat" and the room; false when either is missing. Binds the chat
  // display ("PublicChat"), the chat input ("UIForm_Send"), the splitter buttons, the fans-task
  // button and the sunshine widget ("UIForm_Collect_Sun").
  bool InitUI(CSkinObjResBaseCom* form, CWnd* owner);
  // True when the panel took the click.
  bool OnClick(CSkinObjResBaseCom* control);
  // True when the display or the input took the notice.
  bool OnRichEditNotify(const SKLRichEditNotify* record);
  void ShowFansTaskButton(bool wanted);
  void ShowFansTaskAnimation(bool show);

  CSunshineItemCollectObj& GetSunshineCollectObj() { return m_sunshine; }
  CVideoChatInputObj& GetChatInput() { return m_input; }
  CVideoPublicChatShowObj& GetChatShow() { return m_show; }
  CVideoFaceShowWnd& GetFaceShowWnd() { return m_face; }

 private:
  // The scene-message column the splitter hides, beside this panel.
  CSkinObjResBaseCom* SceneMsgForm() const;

  CSkinObjResBaseCom* m_pForm = nullptr;
  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pUp = nullptr;
  CSkinObjResBaseCom* m_pDown = nullptr;
  CVideoChatInputObj m_input;
  CVideoFaceShowWnd m_face;
  CVideoPublicChatShowObj m_show;
  CSkinObjResBaseCom* m_pFansTask = nullptr;
  CSkinObjResBaseCom* m_pFansTaskAnimation = nullptr;
  CSunshineItemCollectObj m_sunshine;
};
