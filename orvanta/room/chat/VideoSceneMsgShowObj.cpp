/*
 * Turns gift and entry notifications into lines of a scrolling rich-edit display. Entries are
 * written at once; a gift plays its effect at once but queues its text, which a 100 ms timer
 * writes as successive lines with a rising count until the full number is reached. The queue and
 * the running total of its item counts are shared by the notification and timer paths and must
 * change together. InitUI has to find the display first, since both notification handlers refuse
 * messages without it.
 */
#include "orvanta/room/chat/VideoSceneMsgShowObj.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "orvanta/Net/ChannelRequests.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/host/ActivitySwitch.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/app/res/ResImagePath.h"
#include "orvanta/app/text/EmoticonText.h"
#include "orvanta/gifts/events/SunshineItemCollectObj.h"
#include "orvanta/gifts/panel/PackageCatalogue.h"
#include "orvanta/gifts/redpackets/VideoBonusWnd.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "orvanta/room/model/ChannelSceneHelper.h"
#include "platform/skin/skl_richedit.h"
#include "platform/win/wstr.h"

namespace {

constexpr int kFlushTimer = 1;
constexpr uint32_t kFlushIntervalMs = 100;
constexpr int kLineLimit = 100;
constexpr COLORREF kNick = RGB(255, 210, 53);
constexpr COLORREF kText = RGB(232, 232, 232);
constexpr COLORREF kWelcome = RGB(211, 135, 255);
constexpr uint32_t kSunshine = 85, kFreePresent = 90, kHorn = 151, kHornPackage = 115;
constexpr uint32_t kHostTextDouble = 4, kHostTextHorn = 2;

// A missing switch table counts as closed, so the buttons that depend on it stay hidden.
bool SwitchOpen(int id) {
  const CActivitySwitch* switches = CActivitySwitch::GetInstance();
  return switches && switches->IsOpen(id);
}

// The format must hold exactly one unsigned conversion. Output beyond 63 bytes is cut, and the
// narrow result is widened for the display.
std::u16string Format(const char* format, uint32_t value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned>(value));
  return platform::AnsiToWide(buffer);
}

}  // namespace

// Any failure gives an empty vector. The resize can only shorten: the smaller of the buffer size
// and the reported length wins, so no padding bytes are added to the picture.
std::vector<uint8_t> LoadSceneMsgImage(LPCWSTR path) {
  std::vector<uint8_t> bytes;
  uint32_t length = 0;
  CRcDbManager* store = GetRcDbManager();
  if (!store || !path || !store->GetFileData(&bytes, &length, platform::WideToAnsi(path))) return {};
  bytes.resize(std::min<size_t>(bytes.size(), length));
  return bytes;
}

// Fails only without a form or owner. A control that isn't found stays null and the other methods
// check for that, so a form lacking a button still works.
bool CVideoSceneMsgShowObj::InitUI(CSkinObjResBaseCom* form, CWnd* owner) {
  if (!form || !owner) return false;
  m_pForm = form;
  m_pOwner = owner;
  m_pDisplay = dynamic_cast<CSKLShowRichEditCom*>(
      form->GetObjectByCaption(SKL_TYPE_SHOWRICHEDIT, u"SKLShowRichEdit_SceneMsg", 0));
  m_pEnd = form->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_End", 0);
  m_pDouble = form->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_DoubleOO_In", 0);
  m_pBonus = form->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Bonus", 0);
  if (m_pDisplay) {
    m_pDisplay->SetEditStyle(WS_CHILD | WS_VSCROLL | ES_SELECTIONBAR | ES_SAVESEL | ES_WANTRETURN |
                             ES_NOHIDESEL | ES_AUTOVSCROLL | ES_MULTILINE);
    m_pDisplay->SetSwitches({1, 0, 1, 1, 0});
  }
  if (m_pEnd) m_pEnd->SetVisible2(FALSE, FALSE, 0);
  UpdateDoubleButton();
  UpdateBonusButton();
  return true;
}

void CVideoSceneMsgShowObj::SetFace(bool yaHei) {
  m_strFace = yaHei ? u"微软雅黑" : u"宋体";
  m_nRise = yaHei ? 0 : 20;
}

// Since a null control is refused first, a button that was never found cannot match here.
bool CVideoSceneMsgShowObj::OnClick(CSkinObjResBaseCom* control) {
  if (!control) return false;
  if (control == m_pEnd) {
    if (m_pDisplay) m_pDisplay->ScrollToEnd();
    return true;
  }
  if (control == m_pDouble) {
    SendHostText(kHostTextDouble, "", 0);
    return true;
  }
  if (control == m_pBonus) {
    ShowVideoBonusWnd(m_pOwner);
    return true;
  }
  return false;
}

// Notices of kind 2 with a equal to 1 or 3 drive the jump button: b nonzero shows it, zero hides
// it. It is right-aligned just under the display: with the display's right at 400 and bottom at
// 300, a 60 by 20 button lands at 340, 300, 400, 320.
bool CVideoSceneMsgShowObj::OnRichEditNotify(const SKLRichEditNotify* record) {
  if (!record || !m_pDisplay || record->control != m_pDisplay) return false;
  if (record->kind == 2 && (record->a == 1 || record->a == 3) && m_pEnd) {
    if (record->b != 0) {
      const RECT display = m_pDisplay->GetRect();
      const RECT button = m_pEnd->GetRect();
      const LONG width = button.right - button.left, height = button.bottom - button.top;
      m_pEnd->SetRect(RECT{display.right - width, display.bottom, display.right, display.bottom + height});
    }
    m_pEnd->SetVisible2(record->b != 0 ? TRUE : FALSE, TRUE, 0);
  }
  return false;
}

void CVideoSceneMsgShowObj::UpdateDoubleButton() {
  if (m_pDouble) m_pDouble->SetVisible2(SwitchOpen(12) ? TRUE : FALSE, TRUE, 0);
}

// Either switch is enough. The switches are read only at the call, so a later change shows after
// another call.
void CVideoSceneMsgShowObj::UpdateBonusButton() {
  if (m_pBonus) m_pBonus->SetVisible2(SwitchOpen(15) || SwitchOpen(14) ? TRUE : FALSE, TRUE, 0);
}

// Callers must have checked m_pDisplay and begun a line.
void CVideoSceneMsgShowObj::Run(const std::u16string& text, COLORREF color) {
  m_pDisplay->AppendRun(text.c_str(), color, FALSE, FALSE, FALSE, 0, nullptr, m_nRise, m_nSizeDelta,
                        m_strFace.c_str());
}

bool CVideoSceneMsgShowObj::OnNotifyPresentItem(const KChannelMsg::NotifyPresentItemKChannel& message) {
  if (!m_pDisplay) return false;
  const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  if (!channel || message.performerid() != channel->PerformerId()) return false;
  // A zero count would finish on its first step and leave a line reading 0, so it is logged and
  // refused before anything plays or queues.
  if (message.itemnum() == 0) {
    WriteLog("收到送礼物消息数量异常为0，id(%d)\n", static_cast<int>(message.itemid()));
    return false;
  }
  GiftEffectInfo gift;
  gift.presenterid = message.presenterid();
  gift.performerid = message.performerid();
  gift.itemid = message.itemid();
  gift.itemnum = message.itemnum();
  gift.showeffects = message.showeffects();
  gift.getlucky = message.getlucky();
  gift.hits = message.hits();
  const std::string nick = CutAnsiText(message.presenternickname(), 32);
  std::memcpy(gift.presenternickname, nick.data(), std::min<size_t>(nick.size(), 32));
  gift.wealthlevel = message.wealthlevel();
  gift.wealthstar = message.wealthstar();
  if (gift.itemid == kSunshine && g_pVideoRoomMainWnd && g_pVideoRoomMainWnd->GetSafeHwnd())
    OnSunshineSent(gift.presenterid, gift.itemnum);
  gift.Play();
  // From here on this field counts the items already written, so it must start at zero before the
  // gift is queued.
  gift.reserved = 0;
  // The front gift is the one being written and stays.
  const uint32_t own = OwnUserId();
  // An own id of 0 never marks a gift as the user's own, even if the presenter id is 0 too.
  const auto pushed = m_pending.Push(gift, 0, own != 0 && gift.presenterid == own);
  // The total follows what the queue really holds: a refused newcomer changes nothing, while one
  // that displaces another adds its count and takes off the displaced one's.
  if (pushed.added) m_qwPendingTotal += gift.itemnum;
  if (pushed.dropped && pushed.added) m_qwPendingTotal -= pushed.dropped->itemnum;
  // A size of one means the queue was empty before, so the timer needs starting; with more waiting
  // it is already running.
  if (m_pending.size() == 1 && CTimerManager::GetInstance())
    CTimerManager::GetInstance()->SetTimer(this, kFlushTimer, kFlushIntervalMs, 1);
  const CMainCharacter* me = CMainCharacter::GetInstance();
  if (me && gift.presenterid == me->m_dwUserId && gift.itemid == kHorn &&
      GetPackageCatalogue().GetCount(kHornPackage) == 0)
    SendHostText(kHostTextHorn, "", 0);
  return true;
}

void CVideoSceneMsgShowObj::FlushGiftLines() {
  if (m_pending.empty()) {
    if (CTimerManager::GetInstance()) CTimerManager::GetInstance()->KillTimer(this, kFlushTimer);
    return;
  }
  GiftEffectInfo& gift = m_pending.front();
  // A backlog makes the count climb faster: the step grows with everything still waiting.
  const uint64_t climbed = gift.reserved + (m_qwPendingTotal - gift.reserved) / 25 + 1;
  // The added 1 guarantees progress and the cap stops at the gift's count. A lone gift of 100
  // writes 0 + 100/25 + 1 = 5, then 5 + 95/25 + 1 = 9. With 2400 more items behind it the first
  // step would be 101, so 100 is written and the gift ends in one tick.
  const uint32_t written = static_cast<uint32_t>(std::min<uint64_t>(climbed, gift.itemnum));
  gift.reserved = written;
  if (m_pDisplay) {
    m_pDisplay->BeginLine();
    m_pDisplay->SetLineLimit(kLineLimit);
    InsertWealthBadges(m_pDisplay, gift.presenterid != 0, static_cast<int>(gift.wealthlevel),
                       static_cast<int>(gift.wealthstar));
    Run(platform::AnsiToWide(gift.presenternickname), kNick);
    Run(u" 送给主播 ", kText);
    Run(GetChannelSceneHelper()->GetSceneName(gift.itemid), kText);
    // These two items take a still picture; the choice sets both the path and the insert call,
    // which must agree.
    const bool still = gift.itemid == 49 || gift.itemid == 43;
    const std::u16string path =
        platform::AnsiToWide(GetResImagePath(still ? 119 : 102, static_cast<uint16_t>(gift.itemid)));
    if (still)
      m_pDisplay->InsertStaticImage(path.c_str(), LoadSceneMsgImage);
    else
      m_pDisplay->InsertAnimatedImage(path.c_str(), LoadSceneMsgImage);
    Run(Format(" %u", written), kText);
    m_pDisplay->EndLine();
    m_pDisplay->Scroll(3);
  }
  // Runs on every step of the climb, not once per gift.
  if (gift.itemid == kFreePresent && g_pVideoRoomMainWnd)
    g_pVideoRoomMainWnd->m_videoShow.GetFreePresentEffect().StartBurst();
  // The front gift's whole count stays in the total until now, which is why the step above
  // subtracts the written part. Subtract before the pop, as gift refers to the element being
  // removed.
  if (written == gift.itemnum) {
    m_qwPendingTotal -= gift.itemnum;
    m_pending.pop_front();
  }
}

bool CVideoSceneMsgShowObj::OnNotifyEnter(const KChannelMsg::NotifyEnterKChannel& message) {
  if (!m_pDisplay) return false;
  const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  if (!channel || message.channelid() != channel->m_nChannelId) return false;
  m_pDisplay->BeginLine();
  m_pDisplay->SetLineLimit(kLineLimit);
  Run(u"欢迎 ", kWelcome);
  const uint32_t user = message.userid();
  std::u16string name;
  // Ids in these two ranges get a made-up name from their last four digits, zero-padded, and no
  // badges: 1000000042 becomes 游客0042. The name in the message is used only for other ids.
  if (user >= 1000000000u && user < 1900000000u) {
    name = Format("游客%04u", user % 10000);
  } else if (user >= 1900000000u && user < 2000000000u) {
    name = Format("来自Zelmora的%04u", user % 10000);
  } else {
    InsertWealthBadges(m_pDisplay, true, static_cast<int>(message.wealthlevel()),
                       static_cast<int>(message.wealthstar()));
    name = platform::AnsiToWide(message.name());
  }
  Run(name, kWelcome);
  Run(u" 进入了频道。", kWelcome);
  m_pDisplay->EndLine();
  m_pDisplay->Scroll(3);
  return true;
}

int CVideoSceneMsgShowObj::OnTimer(UINT id) {
  if (id == kFlushTimer) FlushGiftLines();
  return 1;
}
