/*
 * Runs the sunshine widget: Init binds the controls, clicks open the choice form or send a gift
 * request, and server notices bring the results back. Give leaves the display alone; the number
 * and the enabled state of the gift buttons change in OnNotifySingerGameTicket.
 * OnNotifyUserSunInfo starts a wait that OnTimer counts down and SetCountdown turns into tooltips.
 * Effects are left to the host, which is told by record from OnNotifyUserSunInfo and
 * OnSunshineSent.
 */
#include "orvanta/gifts/events/SunshineItemCollectObj.h"

#include <cstdio>

#include "common/SysMsgBox.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/app/host/HostRecord.h"
#include "platform/win/win32.h"
#include "platform/win/wstr.h"

namespace {

// Goes together with the 10 seconds OnTimer takes off at each tick; change both or the countdown
// drifts from real time.
constexpr uint32_t kCountdownStepMs = 10000;
constexpr uint32_t kHostTextSunshine = 6;
const char16_t kCaption[] = u"Pemba提示";

// Host record kind 21, then kind 14 sub-code 6: the host shows its sunshine effect.
void SendSunshineToHost(uint32_t code, uint32_t a, uint32_t b, uint32_t c, bool flag) {
  HostRecordWriter record(kHostSunshine);
  // The order is the record's layout: four 32-bit values, then the flag as one byte.
  record.U32(code).U32(a).U32(b).U32(c).U8(flag ? 1 : 0);
  SendToHost(record.data(), record.size());
  SendHostText(kHostTextSunshine, "", 0);
}

void SetText(CSkinObjResBaseCom* control, const std::u16string& text) {
  // A dynamic_cast of null gives null, so a control the skin does not have is passed over.
  if (auto* t = dynamic_cast<CSKLTextControlCom*>(control)) t->SetText2(text.c_str());
}

void SetTooltip(CSkinObjResBaseCom* control, const std::u16string& text) {
  if (auto* c = dynamic_cast<CSKLControlBaseComX*>(control)) c->SetTooltip(text.c_str());
}

// The format must take exactly one unsigned value. A result longer than 63 bytes is cut.
std::u16string Format(const char* format, uint32_t value) {
  char text[64];
  snprintf(text, sizeof text, format, value);
  return platform::AnsiToWide(text);
}

}  // namespace

bool CSunshineItemCollectObj::Init(CSkinObjResBaseCom* form, CWnd* owner) {
  if (!form || !owner) return false;
  m_pForm = form;
  m_pOwner = owner;
  m_pSunButton = form->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Sun", 0);
  // Looked up inside the button, so without the button there is no count either. Missing controls
  // do not fail Init; the other methods test their pointers.
  if (m_pSunButton) m_pSunCount = m_pSunButton->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Number", 0);
  m_pChoiceForm = form->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_Sun", 0);
  if (m_pChoiceForm) {
    m_pGiveOne = m_pChoiceForm->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Sun1", 0);
    m_pGiveTen = m_pChoiceForm->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Sun2", 0);
  }
  return true;
}

int CSunshineItemCollectObj::OnButtonClick(CSkinObjResBaseCom* control) {
  if (!control) return 0;
  const bool give = (m_pGiveOne && control == m_pGiveOne) || (m_pGiveTen && control == m_pGiveTen);
  const CMainCharacter* me = CMainCharacter::GetInstance();
  // Guests are stopped at the two gift buttons only; the sun button still opens the choice form
  // for them.
  if (give && me && me->m_bGuest) {
    ShowSysMsgBox(u"游客不可送阳光哦", m_pOwner, 0, 4, kCaption, false);
    return 1;
  }
  if (m_pSunButton && control == m_pSunButton) {
    if (m_pChoiceForm) m_pChoiceForm->SetVisible2(TRUE, TRUE, 0);
    return 0;
  }
  if (!give) return 0;
  // Past the test above the control is one of the two gift buttons, so whatever is not the first
  // means ten.
  Give(control == m_pGiveOne ? 1 : 10);
  return 1;
}

void CSunshineItemCollectObj::Give(uint32_t count) {
  CWnd* room = LiveRoomWindow();
  if (!room || !room->GetSafeHwnd()) return;
  const uint32_t performer = CurrentPerformerId();
  // Without the zero test, a missing performer and a user id of 0 would match and bring up the
  // message about giving to oneself. That case ends silently below.
  if (performer != 0 && performer == OwnUserId()) {
    ShowSysMsgBox(u"对不起，不能给自己送阳光哦！", m_pOwner, 0, 4, kCaption, false);
    return;
  }
  if (performer == 0) return;
  KChannelMsg::RequestPresentFreeItemKChannel request;
  request.set_msg(eRequestPresentFreeItemKChannel);
  request.set_userid(OwnUserId());
  request.set_channelid(CurrentChannelId());
  request.set_freeitemid(kSunshineItem);
  request.set_itemnum(count);
  // The server's notices bring the new count; the send's result tells nothing more.
  if (CClientNetService* net = CClientNetService::GetInstance()) net->SendProtoMessage(request);
}

int CSunshineItemCollectObj::OnMouseLeave() {
  if (!m_pChoiceForm || !m_pOwner || !m_pOwner->GetSafeHwnd() || !m_pChoiceForm->IsVisible()) return 0;
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(m_pOwner->GetSafeHwnd(), &cursor);
  const RECT r = m_pChoiceForm->GetRect();
  if (cursor.x < r.left || cursor.x >= r.right || cursor.y < r.top || cursor.y >= r.bottom)
    m_pChoiceForm->SetVisible2(FALSE, TRUE, 0);
  return 0;
}

void CSunshineItemCollectObj::OnNotifySingerGameTicket(
    const KChannelMsg::NotifySingerGameTicketKChannel& message) {
  // In this notice cdtime is matched against the item id, so a notice for any other item leaves
  // the count alone.
  if (message.cdtime() != kSunshineItem) return;
  // The count is the low 32 bits of ticketid; the upper bits are dropped.
  const auto count = static_cast<uint32_t>(message.ticketid() & 0xFFFFFFFFu);
  SetText(m_pSunCount, Format("%u", count));
  // With a count of 7 the button for one is enabled and the button for ten is not.
  if (m_pGiveOne) m_pGiveOne->EnableObject(count >= 1 ? TRUE : FALSE, TRUE);
  if (m_pGiveTen) m_pGiveTen->EnableObject(count >= 10 ? TRUE : FALSE, TRUE);
}

void CSunshineItemCollectObj::OnNotifyUserSunInfo(const KChannelMsg::NotifyUserSunInfoKChannel& message) {
  // A new wait restarts the timer, so the first step comes a full ten seconds after this notice. A
  // wait of 0 sets no timer, and one still running stops itself at its next tick.
  if (message.itemcd() != 0) {
    if (CTimerManager* timers = CTimerManager::GetInstance()) {
      timers->KillTimer(this, kCountdownTimer);
      timers->SetTimer(this, kCountdownTimer, kCountdownStepMs, 0);
    }
  }
  m_dwSecondsLeft = message.itemcd();
  SetCountdown(m_dwSecondsLeft);
  if (message.bydrop() == 1) {
    WriteLog("msg.bydrop() == 1 发消息到Pemba起阳光特效窗口\n");
    SendSunshineToHost(1, message.disappeartime(), message.dropnum(), message.time(),
                       message.canclick() != 0);
  }
}

int CSunshineItemCollectObj::OnTimer(UINT id) {
  if (id != kCountdownTimer) return 0;
  // The room's window (and the skin the buttons live in) may be gone while this object still is.
  if (!LiveRoomWindow()) {
    if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, kCountdownTimer);
    return 0;
  }
  // A wait of 30 goes to 20, 10 and 0, and the tick after that stops the timer. Subtracting only
  // from 10 upwards keeps the unsigned value from wrapping.
  if (m_dwSecondsLeft < 10) {
    if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, kCountdownTimer);
  } else {
    m_dwSecondsLeft -= 10;
  }
  SetCountdown(m_dwSecondsLeft);
  return 0;
}

void CSunshineItemCollectObj::SetCountdown(uint32_t seconds) {
  // Stored before the button check below, so the countdown goes on even when the buttons are
  // missing.
  m_dwSecondsLeft = seconds;
  std::u16string text;
  // Minutes are rounded up: 60 seconds read as 1 minute, 61 as 2, while 59 are still shown as
  // seconds.
  if (seconds >= 60)
    text = Format("%u分钟后出现阳光", seconds / 60 + (seconds % 60 != 0 ? 1 : 0));
  else if (seconds > 0)
    text = Format("%u秒后出现阳光", seconds);
  else
    text = u"今日获得阳光数量已达上限";
  if (!m_pSunButton || !m_pGiveOne || !m_pGiveTen) return;
  SetTooltip(m_pSunButton, text);
  SetTooltip(m_pGiveOne, text);
  SetTooltip(m_pGiveTen, text);
}

void OnSunshineSent(uint32_t presenterId, uint32_t count) {
  // The zero test keeps a notice without a presenter from matching an own id that is still 0.
  if (presenterId == 0 || presenterId != OwnUserId()) return;
  // The first value tells the host which case it is: 4 for a gift of one, 5 for ten, and 1 for the
  // drop in OnNotifyUserSunInfo. Other counts are only logged.
  if (count == 1) {
    WriteLog("dwNum == 1 发消息到Pemba起阳光特效窗口\n");
    SendSunshineToHost(4, 0, 0, 0, false);
  } else if (count == 10) {
    WriteLog("dwNum == 10 发消息到Pemba起阳光特效窗口\n");
    SendSunshineToHost(5, 0, 0, 0, false);
  } else {
    WriteLog("赠送阳光数量错误\n");
  }
}
