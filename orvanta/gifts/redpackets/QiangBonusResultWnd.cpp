/*
 * Shows the outcome of a red-packet grab in one shared window, made on demand by
 * ShowQiangBonusResultWnd. OnRtnGetChannelRedPacket stores the answer's flag, id, sender and
 * result code, fills the skin controls found in OnCreate, and asks the host for the sender's
 * picture, which OnHeadImage puts in place. For a packet won in another channel it also starts a
 * countdown; OnTimer and the action button both use m_nVisitChannel to ask the host to go there.
 * Clicks arrive as WM_SKL_CLICK and are told apart by comparing control pointers.
 */
#include "orvanta/gifts/redpackets/QiangBonusResultWnd.h"

#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/Helpers.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/app/host/HostRecord.h"
#include "orvanta/app/res/BitmapHelpers.h"
#include "orvanta/gifts/panel/PackageCatalogue.h"
#include "orvanta/gifts/redpackets/RedPacketRoom.h"
#include "orvanta/gifts/redpackets/RedPacketTexts.h"
#include "orvanta/gifts/redpackets/VideoBonusDetailWnd.h"
#include "orvanta/gifts/redpackets/VideoThrowBonusWnd.h"
#include "platform/skin/skl_controls.h"
#include "platform/win/window.h"

CQiangBonusResultWnd* g_pQiangBonusResultWnd = nullptr;

namespace {

constexpr int kRoomLeft = 395;
constexpr int kRoomTop = 240;
constexpr uint32_t kFansPacket = 2;
constexpr uint8_t kFansLevelTooLow = 7;
constexpr uint32_t kCodeGoToChannel = 18;
constexpr int kHeadSize = 70;

// Accepts null, so a skin that lacks a control loses only that control.
void Show(CSkinObjResBaseCom* control, bool visible) {
  if (control) control->SetVisible2(visible ? TRUE : FALSE, TRUE, 0);
}

void SetText(CSKLTextControlCom* control, const CString& text) {
  if (control) control->SetText2(text);
}

}  // namespace

CQiangBonusResultWnd::CQiangBonusResultWnd(CWnd* owner)
    : CPembaBaseWnd(u"Skyloom_GetBonus", owner, kBaseWndClose | kBaseWndMin) {}

// Null when there is no form, no such caption, or the object found is not a static.
CSKLStaticCom* CQiangBonusResultWnd::Static(const WCHAR* caption) const {
  return m_pFgForm ? dynamic_cast<CSKLStaticCom*>(m_pFgForm->GetObjectByCaption(SKL_TYPE_STATIC, caption, 0))
                   : nullptr;
}

int CQiangBonusResultWnd::OnCreate(LPCREATESTRUCT cs) {
  // The base class runs first because the lookups below need its form; -1 abandons the creation.
  if (CPembaBaseWnd::OnCreate(cs) == -1) return -1;
  if (m_pFgForm) {
    m_pHead = dynamic_cast<CSKLLogoObjCom*>(m_pFgForm->GetObjectByCaption(SKL_TYPE_LOGO, u"LogoObj10", 0));
    m_pAction = dynamic_cast<CSKLButtonCom*>(m_pFgForm->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button61", 0));
    m_pFansNoGet = m_pFgForm->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_FansNoGet", 0);
  }
  m_pSender = Static(u"Static78");
  m_pCoins = Static(u"Static_Coins");
  m_pGifts = Static(u"Static_3");
  m_pHistory = Static(u"Static_History");
  m_pDetail = Static(u"Static_Detail");
  m_pDelay = Static(u"Static_Delay");
  m_pGet = Static(u"Static_Get");
  m_pNotGet = Static(u"Static_NotGet");
  PlaceBesideRoom(this, kRoomLeft, kRoomTop);
  return 0;
}

LRESULT CQiangBonusResultWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SKL_CLICK) return OnSklClick(reinterpret_cast<CSkinObjResBaseCom*>(wParam));
  return CPembaBaseWnd::WindowProc(msg, wParam, lParam);
}

void CQiangBonusResultWnd::PostNcDestroy() {
  // Cleared before the delete so that ShowQiangBonusResultWnd makes a new window instead of using
  // a dead one. The comparison leaves the global alone when this object was never stored in it.
  if (g_pQiangBonusResultWnd == this) g_pQiangBonusResultWnd = nullptr;
  delete this;
}

// The two buttons are alternatives. Nothing changes unless both exist, so one is not hidden with
// no other to show in its place.
void CQiangBonusResultWnd::ShowAction(bool actionButton) {
  if (m_pAction && m_pFansNoGet) {
    Show(m_pAction, actionButton);
    Show(m_pFansNoGet, !actionButton);
  }
}

void CQiangBonusResultWnd::OnRtnGetChannelRedPacket(
    const KChannelMsg::RtnGetChannelRedPacket20160527& message) {
  // m_pAction is used without further checks in the branches below.
  if (!CVideoChannelInfo::GetInstance() || !m_pAction) return;
  m_dwFlag = message.flag();
  m_dwPacketId = message.id();
  m_dwSender = message.userid();
  m_byResult = static_cast<uint8_t>(message.rtncode() & 0xFF);
  CTimerManager* timers = CTimerManager::GetInstance();
  // Only a packet of another channel counts down to the visit; a new answer starts afresh.
  m_nVisitChannel = 0;
  if (timers) timers->KillTimer(this, kVisitTimer);
  const bool fansRefusal = m_byResult == kFansLevelTooLow && m_dwFlag == kFansPacket;
  // Result 0 with a channel other than the current one: with the room in 8001 and a packet from
  // 8002, the button offers the flight and the delay starts at 5.
  if (m_byResult == 0 && message.channelid() != CurrentChannelId()) {
    m_pAction->SetText2(u"飞到红包频道");
    m_dwSeconds = kVisitSeconds;
    SetText(m_pDelay, IntToCString(static_cast<int>(m_dwSeconds)));
    Show(m_pDelay, true);
    Show(m_pBtnClose, true);
    m_nVisitChannel = message.channelid();
    if (timers) timers->SetTimer(this, kVisitTimer, 1000, 1);
    ShowAction(true);
  } else if (fansRefusal) {
    ShowAction(false);
    // 0 means no level is known, and the text then leaves the number out.
    const uint32_t level = CVideoThrowBonusWnd::LastFansLevel();
    CString text;
    if (level != 0)
      text.Format(u"%u级粉丝才能抢红包哟！", level);
    else
      text = u"粉丝才能抢红包哟！";
    SetText(m_pNotGet, text);
    m_pAction->EnableObject(message.packagenum() == 1 ? FALSE : TRUE, TRUE);
  } else {
    m_pAction->SetText2(u"我要发红包");
    Show(m_pDelay, false);
    Show(m_pBtnClose, true);
    ShowAction(true);
  }

  if (m_pSender)
    m_pSender->SetText2(message.name().empty() ? IntToCString(static_cast<int>(m_dwSender))
                                               : AnsiToWide(message.name()));
  // Winning nothing is judged by the amounts, not the result code; either coins or packages are
  // enough to show the won panel.
  if (message.coin() == 0 && message.packagenum() == 0) {
    Show(m_pGet, false);
    Show(m_pNotGet, true);
  } else {
    Show(m_pGet, true);
    Show(m_pNotGet, false);
    SetText(m_pCoins, HundredthsText(message.coin()));
    SetText(m_pGifts,
            WonItemsText(message.packagenum(), message.packageid(), message.package2num(),
                         GetPackageCatalogue().GetName(message.package2id()), message.package2id()));
  }
  // Without a sender id there is no one to ask about, and OnHeadImage turns down id 0 as well.
  if (m_dwSender != 0) {
    HostRecordWriter ask(kHostAskHeadImage);
    ask.U32(m_dwSender);
    SendToHost(ask.data(), ask.size());
  }
}

void CQiangBonusResultWnd::OnHeadImage(uint32_t userId, uint32_t customHead, uint32_t defaultHead,
                                       const CString& path) {
  // The answer comes later, when another packet may be on show; a picture for a previous sender is
  // dropped.
  if (userId != m_dwSender || userId == 0 || !m_pHead) return;
  // The host's path is read only inside the head-picture folders.
  if (HBITMAP head = LoadUserHeadBitmap(customHead ? TRUE : FALSE, static_cast<int>(defaultHead), path,
                                        kHeadSize, kHeadSize))
    m_pHead->SetImageHandle(head);
}

int CQiangBonusResultWnd::OnTimer(UINT id) {
  if (id != kVisitTimer) return 0;
  // The guard keeps the unsigned count from wrapping below 0. From 5 the ticks show 4, 3, 2, 1 and
  // 0, and the visit is asked for on the fifth.
  if (m_dwSeconds > 0) --m_dwSeconds;
  if (m_dwSeconds == 0) SendHostCode(kCodeGoToChannel, static_cast<uint32_t>(m_nVisitChannel));
  if (m_pDelay) {
    m_pDelay->SetText2(IntToCString(static_cast<int>(m_dwSeconds)));
    m_pDelay->SetVisible2(TRUE, TRUE, 0);
  }
  return 0;
}

LRESULT CQiangBonusResultWnd::OnSklClick(CSkinObjResBaseCom* control) {
  if (!control) return 0;
  if (control == m_pBtnClose) {
    CloseOrHide(true);
  } else if (control == m_pAction) {
    if (m_byResult != 0 && m_dwFlag == kFansPacket) return 0;
    // While a visit is pending the click goes there at once instead of waiting for the countdown,
    // and the window stays open.
    if (m_nVisitChannel != 0) {
      SendHostCode(kCodeGoToChannel, static_cast<uint32_t>(m_nVisitChannel));
      return 0;
    }
    if (CWnd* room = LiveRoomWindow()) ShowVideoThrowBonusWnd(room, m_dwFlag);
    // The send form may have run its own loop: look this window up again.
    if (g_pQiangBonusResultWnd == this && GetSafeHwnd()) CloseOrHide(true);
  } else if (control == m_pDetail) {
    if (CWnd* room = LiveRoomWindow()) {
      // The detail window is given the id of the packet shown here; it may be null if it could not
      // be made.
      if (CVideoBonusDetailWnd* detail = ShowVideoBonusDetailWnd(room)) detail->RequestDetail(m_dwPacketId);
    }
  }
  return 0;
}

CQiangBonusResultWnd* ShowQiangBonusResultWnd(CWnd* owner) {
  if (!g_pQiangBonusResultWnd) {
    if (!owner || !owner->GetSafeHwnd()) return nullptr;
    // Deletes itself when its window goes, and when the window cannot be made.
    auto* result = new CQiangBonusResultWnd(owner);
    // After a failed Create the object is already gone, so `result` must not be touched, and the
    // global is set only on success.
    if (!result->Create(u"", owner->GetSafeHwnd())) return nullptr;
    g_pQiangBonusResultWnd = result;
  }
  const HWND hwnd = g_pQiangBonusResultWnd->GetSafeHwnd();
  if (!hwnd) return nullptr;
  ::ShowWindow(hwnd, SW_SHOWNORMAL);
  ::SetForegroundWindow(hwnd);
  return g_pQiangBonusResultWnd;
}
