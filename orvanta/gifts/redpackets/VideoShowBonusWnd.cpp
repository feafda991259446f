/*
 * Keeps the room's announced red packets in one queue and shows up to six as rows with a countdown
 * and a grab button. Announcements or the server's full list fill the queue, a timer counts the
 * delays down, and a click either sends the grab or, for a password packet, waits for the matching
 * chat text. Queue entries hold raw pointers to their row's controls, so queue and rows must
 * change together. Removing the last packet closes or hides the window, so nothing may use the
 * object after that.
 */
#include "orvanta/gifts/redpackets/VideoShowBonusWnd.h"

#include <algorithm>

#include "common/SkinContext.h"
#include "common/SysMsgBox.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/core/TipsWnd.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/gifts/redpackets/RedPacketRequests.h"
#include "orvanta/gifts/redpackets/RedPacketRoom.h"
#include "platform/skin/skl_lists.h"
#include "platform/skin/skl_res.h"

// Null while no list exists: set after a successful Create, cleared in PostNcDestroy.
CVideoShowBonusWnd* g_pVideoShowBonusWnd = nullptr;

namespace {

constexpr int kRoomLeft = 306;
constexpr int kRoomTop = 76;
// Two digit pictures: a longer delay shows 99 until it falls below.
constexpr uint32_t kMaxShownDelay = 99;

bool IsGuest() {
  const CMainCharacter* me = CMainCharacter::GetInstance();
  return me && me->m_bGuest;
}

// A picture missing from the skin leaves the digit's old picture and visibility unchanged.
void SetDigit(CSkinObjResBaseCom* digit, CSKLRes* skin, const CString& name) {
  if (auto* image = static_cast<CSKLImageCom*>(skin->GetResObject(SKL_RES_IMAGE, name))) {
    digit->SetBackgroundImage(image);
    digit->SetVisible2(TRUE, TRUE, 0);
  }
}

}  // namespace

CVideoShowBonusWnd::CVideoShowBonusWnd(CWnd* owner)
    : CPembaBaseWnd(u"Skyloom_ShowBonus", owner, kBaseWndClose | kBaseWndMin) {}

int CVideoShowBonusWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CPembaBaseWnd::OnCreate(cs) == -1) return -1;
  if (m_pFgForm)
    m_pList = dynamic_cast<CSKLScrollContainerCom*>(
        m_pFgForm->GetObjectByCaption(SKL_TYPE_SCROLLCONTAINER, u"ScrollContainer_BonusList", 0));
  if (LiveRoomWindow()) {
    // The tip belongs to the room's chat panel, not to this window. It is looked up only here, so
    // without a live room at creation m_pTips stays null and later uses skip it.
    m_pTips = FindRoomChatControl(SKL_TYPE_STATIC, u"Static_BonusTips");
    if (m_pTips) m_pTips->SetVisible2(FALSE, TRUE, 0);
  }
  PlaceBesideRoom(this, kRoomLeft, kRoomTop);
  return 0;
}

LRESULT CVideoShowBonusWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SKL_CLICK) return OnSklClick(reinterpret_cast<CSkinObjResBaseCom*>(wParam));
  return CPembaBaseWnd::WindowProc(msg, wParam, lParam);
}

void CVideoShowBonusWnd::PostNcDestroy() {
  // Cleared before the delete, so the global never points at a freed list.
  if (g_pVideoShowBonusWnd == this) g_pVideoShowBonusWnd = nullptr;
  delete this;
}

int CVideoShowBonusWnd::RowCount() const {
  return m_pList ? m_pList->GetItemCount() : 0;
}

void CVideoShowBonusWnd::AddPacket(uint32_t id, const char* name, uint32_t delay, uint32_t people,
                                   uint32_t channelIdLow, uint32_t channelIdHigh, const char* password,
                                   uint32_t senderId) {
  CWnd* room = LiveRoomWindow();
  if (!room || !room->GetSafeHwnd()) return;
  // The cast must come before the shift, since a 32-bit value cannot be shifted by 32. High 1 and
  // low 5 give 4294967301.
  const uint64_t channelId = (static_cast<uint64_t>(channelIdHigh) << 32) | channelIdLow;
  RedPacketEntry entry = RedPacketEntry::Make(id, name, delay, people, channelId, password);
  for (RedPacketEntry& listed : m_packets) {
    if (listed.id != id) continue;
    // Announced again: the server says it can be grabbed now.
    listed.ready = 1;
    // OnSklClick wants ready 1 and people 0, and a zero delay lets RefreshRow enable the button,
    // so all three fields change together.
    listed.people = 0;
    listed.delay = 0;
    RefreshRow(listed);
    return;
  }
  if (entry.OpenNow()) entry.ready = 1;
  // A full list drops the newcomer, or for the user's own packet the newest other one without a
  // row: a packet with a row is kept, so no row is left without its packet.
  const uint32_t own = OwnUserId();
  // With six rows shown, a seventh packet is queued without one; RemovePacket gives it a row when
  // one becomes free.
  const bool getsRow = m_pList && RowCount() < kMaxRows;
  if (!m_packets.Push(entry, 0, getsRow || (own != 0 && senderId == own)).added) return;
  // AddRow stores control pointers in the entry it is given, so it must get the queued element and
  // not the local copy.
  if (getsRow) AddRow(m_packets.back());
}

void CVideoShowBonusWnd::AddRow(RedPacketEntry& entry) {
  if (!m_pList) return;
  CSkinObjResBaseCom* item = m_pList->InsertItem(-1, TRUE);
  if (!item) return;
  // The packet id ties the row to its entry; RemovePacket searches by it because row indexes
  // shift.
  m_pList->SetItemData(m_pList->FindItem(item), entry.id);
  CSkinObjResBaseCom* button = item->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Bonus", 0);
  CSkinObjResBaseCom* digit1 = item->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Num1", 0);
  CSkinObjResBaseCom* digit2 = item->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Num2", 0);
  auto* name = dynamic_cast<CSKLStaticCom*>(item->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Name", 0));
  // If a control is missing, the entry gets no pointers, so RefreshRow passes over it and no click
  // can match it.
  if (!button || !digit1 || !digit2 || !name) return;
  entry.button = button;
  entry.digit1 = digit1;
  entry.digit2 = digit2;
  // One timer serves every packet and runs until OnTimer finds no delay above zero.
  if (entry.delay > 0) {
    if (CTimerManager* timers = CTimerManager::GetInstance())
      timers->SetTimer(this, kCountdownTimer, 1000, 0);
  }
  RefreshRow(entry);
  const CString text = AnsiToWide(entry.name);
  name->SetText2(text);
  name->SetTooltip(text);
}

// A delay of 42 gives BonusDelay_No4 and BonusDelay_No2, 7 gives No0 and No7, and 150 is capped to
// No9 twice.
std::pair<CString, CString> CVideoShowBonusWnd::DigitImages(uint32_t delay) {
  const uint32_t shown = std::min(delay, kMaxShownDelay);
  CString tens, units;
  tens.Format(u"BonusDelay_No%u", shown / 10);
  units.Format(u"BonusDelay_No%u", shown % 10);
  return {tens, units};
}

void CVideoShowBonusWnd::RefreshRow(const RedPacketEntry& entry) {
  if (!entry.digit1 || !entry.digit2) return;
  if (entry.delay == 0) {
    entry.digit1->SetVisible2(FALSE, TRUE, 0);
    entry.digit2->SetVisible2(FALSE, TRUE, 0);
    // An enabled button is not yet a grab: if `ready` is still 0, a click only brings the message
    // box in OnSklClick.
    if (entry.button) entry.button->EnableObject(TRUE, TRUE);
    return;
  }
  CSKLRes* skin = GetSkinContext().skin;
  if (!skin) {
    WriteLog("红包倒计时未找到资源\n");
  } else {
    const auto [tens, units] = DigitImages(entry.delay);
    SetDigit(entry.digit1, skin, tens);
    SetDigit(entry.digit2, skin, units);
  }
  if (entry.button) entry.button->EnableObject(FALSE, TRUE);
}

int CVideoShowBonusWnd::OnTimer(UINT id) {
  if (id == kCountdownTimer) {
    bool counting = false;
    for (RedPacketEntry& entry : m_packets) {
      // The test keeps the unsigned delay from wrapping below zero. Entries without a row count
      // down too, though RefreshRow draws nothing for them.
      if (entry.delay > 0) --entry.delay;
      RefreshRow(entry);
      counting = counting || entry.delay > 0;
    }
    if (!counting) CTimerManager::GetInstance()->KillTimer(this, kCountdownTimer);
  } else if (id == kPasswordTimer) {
    if (m_pTips) m_pTips->SetVisible2(FALSE, TRUE, 0);
    CTimerManager::GetInstance()->KillTimer(this, kPasswordTimer);
    // Once the tip has timed out, typing the password no longer grabs the packet.
    m_passwordPacket.Reset();
  }
  return 0;
}

LRESULT CVideoShowBonusWnd::OnSklClick(CSkinObjResBaseCom* control) {
  if (!control) return 0;
  // Only a row's grab button is stored in an entry, so clicks on other controls end here.
  auto it = std::find_if(m_packets.begin(), m_packets.end(),
                         [&](const RedPacketEntry& e) { return e.button == control; });
  if (it == m_packets.end()) return 0;
  if (IsGuest()) {
    ShowGuestAccountTips(this, control);
    return 0;
  }
  if (it->people == 0 && it->ready == 1)
    OpenPacket(*it);  // may destroy this window: nothing after it
  else
    ShowSysMsgBox(u"抢红包人数不足,快来拉朋友一起抢吧！", this, 0, 4, u"Pemba提示");
  return 0;
}

// Takes a copy because RemovePacket erases the queue element that the caller's iterator points to.
void CVideoShowBonusWnd::OpenPacket(RedPacketEntry entry) {
  // The row is about to go, and m_passwordPacket may outlive it, so the copy must not keep its
  // controls.
  entry.digit1 = entry.digit2 = entry.button = nullptr;
  if (!entry.HasPassword()) {
    SendGrabRedPacket(entry);
  } else {
    m_passwordPacket = entry;
    if (LiveRoomWindow()) {
      RoomServices().SetChatInputText(AnsiToWide(entry.password));
      if (m_pTips) {
        m_pTips->SetVisible2(TRUE, TRUE, 0);
        if (CTimerManager* timers = CTimerManager::GetInstance())
          timers->SetTimer(this, kPasswordTimer, kPasswordTipMs, 0);
      }
    }
  }
  // Must follow the assignment of m_passwordPacket, whose id decides whether an emptied window is
  // closed or only hidden.
  RemovePacket(entry.id);
}

// Any text sent hides the tip and stops its timer, but a wrong one leaves the packet current for
// another try. Case is ignored in the comparison.
bool CVideoShowBonusWnd::TryPassword(const CString& text) {
  if (m_pTips && m_pTips->IsVisible()) {
    m_pTips->SetVisible2(FALSE, TRUE, 0);
    if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, kPasswordTimer);
  }
  if (m_passwordPacket.id == 0 || text.CompareNoCase(AnsiToWide(m_passwordPacket.password)) != 0)
    return false;
  SendGrabRedPacket(m_passwordPacket);
  m_passwordPacket.Reset();
  // The window was only hidden while the password was awaited; with no packets left it can now
  // close.
  if (m_packets.empty() && GetSafeHwnd()) CloseOrHide(true);
  return true;
}

void CVideoShowBonusWnd::RemovePacket(uint32_t id) {
  auto it =
      std::find_if(m_packets.begin(), m_packets.end(), [&](const RedPacketEntry& e) { return e.id == id; });
  if (it != m_packets.end()) m_packets.erase(it);
  bool rowRemoved = false;
  for (int i = 0; i < RowCount(); ++i) {
    if (m_pList->GetItemData(i) != id) continue;
    m_pList->RemoveItem(i);
    rowRemoved = true;
    break;
  }
  // With eight packets, removing one that had a row leaves seven, and index 5 is the first without
  // a row, so it moves up. Removing a packet without a row frees no place.
  if (rowRemoved && m_packets.size() >= static_cast<size_t>(kMaxRows)) {
    m_packets.Keep(kMaxRows - 1);
    AddRow(m_packets[kMaxRows - 1]);
  }
  if (!m_packets.empty()) return;
  if (m_pList) m_pList->Clear();
  // A current password packet keeps the window alive for the chat to grab it.
  if (GetSafeHwnd()) CloseOrHide(m_passwordPacket.id == 0);
}

void CVideoShowBonusWnd::OnNotifyChannelRedPacketStatus(
    const KChannelMsg::NotifyChannelRedPacketStatus20160428& message) {
  // Rows and entries are cleared together, so no entry keeps pointers to removed controls.
  if (m_pList) m_pList->Clear();
  m_packets.clear();
  const uint64_t channelId = CurrentChannelId();
  for (const auto& packet : message.array()) {
    if (!m_pList || RowCount() >= kMaxRows) continue;  // not queued
    RedPacketEntry entry = RedPacketEntry::Make(packet.id(), packet.name().c_str(), packet.countdown(),
                                                packet.people(), channelId, packet.passwd().c_str());
    if (entry.OpenNow()) entry.ready = 1;
    // Here the row is made first, so the copy pushed next already carries its control pointers.
    AddRow(entry);
    m_packets.Push(entry, 0, true);
  }
}

void CVideoShowBonusWnd::UpdatePosition(int sizeType) {
  CWnd* room = LiveRoomWindow();
  if (!room || !room->GetSafeHwnd()) return;
  PlaceBesideRoom(this, kRoomLeft, kRoomTop);
  // Other size types, such as 3 for a move, change only the position.
  if ((sizeType == 0 || sizeType == 2) && m_pFgForm) m_pFgForm->DirectDraw();
}

CVideoShowBonusWnd* ShowVideoShowBonusWnd(CWnd* owner) {
  if (!g_pVideoShowBonusWnd) {
    if (!owner || !owner->GetSafeHwnd()) return nullptr;
    // Deletes itself when its window goes, and when the window cannot be made.
    auto* list = new CVideoShowBonusWnd(owner);
    if (!list->Create(u"", owner->GetSafeHwnd())) return nullptr;
    g_pVideoShowBonusWnd = list;
  }
  if (!g_pVideoShowBonusWnd->GetSafeHwnd()) return nullptr;
  // A packet arriving shows it: in front, but the keys stay with the box the user types into.
  ::SetWindowPos(g_pVideoShowBonusWnd->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return g_pVideoShowBonusWnd;
}
