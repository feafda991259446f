/*
 * Joins the parts of the public chat panel and decides which of them gets a click or a notice.
 * InitUI hands the sub-forms to the display, the input and the sunshine widget and sets which
 * buttons show at the start. OnClick is a chain: the fans-task and scroll-to-end buttons, the
 * input, the two splitter buttons and last the sunshine widget. The splitter buttons swap
 * visibility, so the one on show tells whether the scene messages are hidden.
 */
#include "orvanta/room/chat/VideoPublicChatObj.h"

#include <json/json.h>

#include <string>

#include "common/SysMsgBox.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/TipsWnd.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/app/host/PembaClientWndMgr.h"
#include "orvanta/room/VideoRoomMainWnd.h"

namespace {
constexpr LONG kSplitterStep = 196;  // the scene messages' height the chat takes over
constexpr int kFansTaskClientWnd = 5;
constexpr uint32_t kHostFansTask = 5;

// Only the top edge moves, so the height changes by the opposite amount: a form from 400 to 700
// moved by -196 runs from 204 to 700 and grows from 300 to 496.
void MoveTop(CSkinObjResBaseCom* form, LONG delta) {
  if (!form) return;
  RECT rect = form->GetRect();
  rect.top += delta;
  form->SetRect(rect);
}
}  // namespace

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
  // When the form has no "UIForm_Send", the input gets null, refuses it and keeps its own pointers
  // null; clicks then pass it by.
  m_input.InitUI(form->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_Send", 0), owner);
  if (CSkinObjResBaseCom* splitter = form->GetObjectByCaption(SKL_TYPE_FORM, u"Middle_Splitter", 0)) {
    m_pUp = splitter->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Up", 0);
    m_pDown = splitter->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Down", 0);
  }
  if (chat) m_sunshine.Init(chat->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_Collect_Sun", 0), owner);
  // The panel starts at its normal height with the scene messages on show, so only the up button
  // is offered.
  if (m_pUp) m_pUp->SetVisible2(TRUE, TRUE, 0);
  if (m_pDown) m_pDown->SetVisible2(FALSE, TRUE, 0);
  if (m_pFansTask) m_pFansTask->SetVisible2(FALSE, TRUE, 0);
  if (m_pFansTaskAnimation) m_pFansTaskAnimation->SetVisible2(FALSE, TRUE, 0);
  return true;
}

CSkinObjResBaseCom* CVideoPublicChatObj::SceneMsgForm() const {
  // The scene messages are not inside this panel's form, so the search starts at its parent. Null
  // when either is missing, and callers then leave that step out.
  CSkinObjResBaseCom* middle = m_pForm ? m_pForm->GetParent() : nullptr;
  return middle ? middle->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_SceneMsg", 0) : nullptr;
}

bool CVideoPublicChatObj::OnClick(CSkinObjResBaseCom* control) {
  if (!control) return false;
  if (control == m_pFansTask) {
    const CMainCharacter* me = CMainCharacter::GetInstance();
    if (me && me->m_bGuest) {
      ShowGuestAccountTips(m_pOwner, m_pFansTask);
      return true;
    }
    CVideoRoomMainWnd* room = GetLiveRoomWindow();
    CVideoSingerInfoObj* singer = room ? &room->m_videoShow.GetSingerInfo() : nullptr;
    // The task opens only for a singer already followed; otherwise the box below offers to follow
    // first.
    if (singer && singer->GetFansButton() && singer->GetFollowState() != 0) {
      const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
      Json::Value root(Json::objectValue);
      // True only when the user is the channel's performer; a missing channel or character gives
      // false.
      root["bSinger"] = channel && me && channel->PerformerId() == me->m_dwUserId;
      const std::string text = Json::StyledWriter().write(root);
      SendHostText(kHostFansTask, text.c_str(), static_cast<int>(text.size()));
      return true;
    }
    if (ShowSysMsgBox(u"请先关注主播再做粉丝任务哦！", m_pOwner, 1, 4, u"Pemba提示", false, u"关注主播",
                      u"取消") == 1 &&
        singer)
      singer->ToggleFollow(true);
    return true;
  }
  if (control == m_show.GetEndButton()) {
    if (m_show.GetDisplay()) m_show.GetDisplay()->ScrollToEnd();
    return true;
  }
  if (m_input.OnClick(control)) return true;
  if (control == m_pUp) {
    m_pUp->SetVisible2(FALSE, TRUE, 0);
    // The scene messages go before the chat grows into their space. The down button works in
    // reverse, shrinking the chat before it shows them, so the two do not overlap in between.
    if (CSkinObjResBaseCom* scene = SceneMsgForm()) scene->SetVisible2(FALSE, TRUE, 0);
    MoveTop(m_pForm, -kSplitterStep);
    if (m_pDown) m_pDown->SetVisible2(TRUE, TRUE, 0);
    return false;
  }
  if (control == m_pDown) {
    m_pDown->SetVisible2(FALSE, TRUE, 0);
    // Takes back exactly what the up button added, so a round trip leaves the top edge where it
    // was.
    MoveTop(m_pForm, kSplitterStep);
    if (CSkinObjResBaseCom* scene = SceneMsgForm()) scene->SetVisible2(TRUE, TRUE, 0);
    if (m_pUp) {
      m_pUp->SetVisible2(TRUE, TRUE, 0);
      CSkinObjResBaseCom* parent = m_pUp->GetParent();
      if (parent && parent->GetParent()) parent->GetParent()->DirectDraw();
    }
    return false;
  }
  return m_sunshine.OnButtonClick(control) != 0;
}

bool CVideoPublicChatObj::OnRichEditNotify(const SKLRichEditNotify* record) {
  if (!record) return false;
  // The display goes first and answers true for each notice of its own control, so the input sees
  // only the rest.
  if (m_show.OnRichEditNotify(record)) return true;
  // The first test keeps a notice without a control from matching an input that was not found.
  if (record->control && record->control == m_input.GetInput()) {
    if (m_input.GetPrompt()) m_input.GetPrompt()->SetVisible2(FALSE, TRUE, 0);
    return true;
  }
  return false;
}

void CVideoPublicChatObj::ShowFansTaskButton(bool wanted) {
  const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  // A performer id of 0 means that nobody performs, and the button then stays hidden even when it
  // is wanted. Hiding it also closes the client window of the task.
  const bool visible = wanted && channel && channel->PerformerId() != 0;
  if (m_pFansTask) m_pFansTask->SetVisible2(visible ? TRUE : FALSE, TRUE, 0);
  if (!visible)
    if (CPembaClientWndMgr* windows = CPembaClientWndMgr::GetInstance())
      windows->CloseClientWnd(kFansTaskClientWnd);
}

void CVideoPublicChatObj::ShowFansTaskAnimation(bool show) {
  if (m_pFansTaskAnimation) m_pFansTaskAnimation->SetVisible2(show ? TRUE : FALSE, TRUE, 0);
}
