/*
 * Keeps the current performer's guards as a sorted list and mirrors it, entry by entry, in the
 * items of a scroll container. A server reply replaces the list and a change notice edits it;
 * RebuildRows then matches the number of items, and FillRows sorts and shows the entries. FillRows
 * also asks the host for head pictures, whose answers come back through SetUserHeadImage. Apart
 * from that, OnMouseEnter starts a timer that lets OnTimer grow and shrink the panel through
 * Relayout.
 */
#include "orvanta/room/lists/OpenGuardListObj.h"

#include <algorithm>
#include <cstdio>

#include "orvanta/Net/ChannelRequests.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/host/ActivitySwitch.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/app/host/HostRecord.h"
#include "orvanta/gifts/BroadcastInfo.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "orvanta/room/lists/ListItems.h"
#include "platform/skin/skl_controls.h"
#include "platform/skin/skl_lists.h"
#include "platform/win/window.h"

namespace {

constexpr int kGuardHoverTimer = 1025;
constexpr uint32_t kHoverIntervalMs = 300;
// Serves twice: a list with entries is padded to this many seats, and only a longer one reacts to
// hovering.
constexpr size_t kMinRows = 3;
constexpr size_t kNameBytes = 32;

// Consecutive hover ticks inside and outside the panel, shared by the program.
int g_insideTicks = 0;
int g_outsideTicks = 0;

// A missing switch object counts as closed.
bool SwitchOpen(int id) {
  const CActivitySwitch* switches = CActivitySwitch::GetInstance();
  return switches && switches->IsOpen(id);
}

void SetText(CSkinObjResBaseCom* control, const std::u16string& text) {
  if (auto* c = dynamic_cast<CSKLTextControlCom*>(control)) c->SetText2(text.c_str());
}

// Real guards first: by recent relation, relation, mode, then id.
bool GuardBefore(const GuardSeatEntry& a, const GuardSeatEntry& b) {
  // Two empty seats compare as equal, as a sort needs. The id comes last, so guards with equal
  // values keep the same order from one fill to the next.
  if ((a.userid == 0) != (b.userid == 0)) return b.userid == 0;
  if (a.userid == 0) return false;
  if (a.lastdaysrelation != b.lastdaysrelation) return a.lastdaysrelation > b.lastdaysrelation;
  if (a.relationvalue != b.relationvalue) return a.relationvalue > b.relationvalue;
  if (a.guardmode != b.guardmode) return a.guardmode < b.guardmode;
  return a.userid < b.userid;
}

template <typename Notice>
void ApplyChange(GuardSeatEntry& entry, const Notice& m) {
  // The id and the row are left alone: an added guard gets its id from the caller, and an updated
  // one keeps its row.
  entry.name = CutAnsiText(m.channelname(), kNameBytes);
  entry.cherishlevel = m.cherishlevel();
  entry.relationvalue = m.relationvalue();
  entry.maxcherishlevel = m.maxcherishlevel();
  entry.guardmode = m.guardmode();
  entry.lastdaysrelation = m.lastdaysrelation();
  entry.wealthlevel = m.wealthlevel();
  entry.wealthstar = m.wealthstar();
  entry.isonline = m.isonline();
}

}  // namespace

COpenGuardListObj::~COpenGuardListObj() {
  ClearEntries();
}

bool COpenGuardListObj::InitUI(CSkinObjResBaseCom* form, CWnd* owner) {
  if (!form || !owner) return false;
  m_pForm = form;
  m_pOwner = owner;
  m_pOpen = form->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_OpenGuard", 0);
  m_pCount = form->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Num", 0);
  m_pRows = form->GetObjectByCaption(SKL_TYPE_SCROLLCONTAINER, u"ScrollContainer", 0);
  m_pNone = form->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_None", 0);
  // The anchor-task widget sits under the panel's grown height.
  if (CSkinObjResBaseCom* column = form->GetParent())
    m_pTaskForm = column->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_SingerTask", 0);
  for (CSkinObjResBaseCom* hidden : {m_pCount, m_pNone, m_pOpen})
    if (hidden) hidden->SetVisible2(FALSE, FALSE, 0);
  if (auto* rows = dynamic_cast<CSKLScrollContainerCom*>(m_pRows)) {
    rows->Clear();
    rows->SetSpaceValue(0, 1);
  }
  // Needs the controls bound above. With no entries it brings back the notice that was just
  // hidden.
  RebuildRows();
  m_pForm->SetVisible2(SwitchOpen(8) ? TRUE : FALSE, FALSE, 0);
  return true;
}

void COpenGuardListObj::UpdateVisibility() {
  if (m_pForm) m_pForm->SetVisible2(SwitchOpen(8) ? TRUE : FALSE, FALSE, 0);
}

void COpenGuardListObj::RequestGuardList() {
  if (CClientNetService* service = CClientNetService::GetInstance()) {
    KChannelMsg::RequestPerformerCherishSeatKChannel request;
    request.set_msg(eRequestPerformerCherishSeatKChannel);
    request.set_performerid(CurrentPerformerId());
    if (const CMainCharacter* me = CMainCharacter::GetInstance()) request.set_userid(me->m_dwUserId);
    service->SendProtoMessage(request);
  }
  // The button appears without waiting for the reply, and even when no request could be sent.
  if (m_pOpen) m_pOpen->SetVisible2(TRUE, TRUE, 0);
}

void COpenGuardListObj::ClearEntries() {
  m_entries.clear();
}

void COpenGuardListObj::RebuildRows() {
  auto* rows = dynamic_cast<CSKLScrollContainerCom*>(m_pRows);
  if (!m_pForm || !rows) return;
  // An empty list is not padded: it shows the notice and no seats. One guard, by contrast, gets
  // two empty seats beside it.
  if (m_entries.empty()) {
    rows->Clear();
    if (m_pNone) m_pNone->SetVisible2(TRUE, TRUE, 0);
    return;
  }
  if (m_pNone) m_pNone->SetVisible2(FALSE, TRUE, 0);
  while (m_entries.size() < kMinRows) m_entries.emplace_back();
  // The items the last list left are refilled; every entry gets a fresh row for its item.
  KeepItemCount(rows, m_entries.size());
  int i = 0;
  // KeepItemCount may have fallen short, so an entry without an item gets no row; the fill and the
  // head update both skip such entries.
  for (GuardSeatEntry& entry : m_entries)
    entry.row = rows->GetItem(i++) ? std::make_unique<GuardRowObj>() : nullptr;
  FillRows();
}

void COpenGuardListObj::FillRows() {
  auto* rows = dynamic_cast<CSKLScrollContainerCom*>(m_pRows);
  if (!m_pForm || !rows) return;
  // Sorting comes before the items are handed out, because the entry at position i is shown in
  // item i. An entry that moved has its row bound to the new item by Fill.
  m_entries.sort(GuardBefore);
  // Set back to the opening label on every fill; the loop changes it to the renewal label only if
  // the user's own id is among the guards.
  SetText(m_pOpen, u"开通守护");
  const CMainCharacter* me = CMainCharacter::GetInstance();
  int online = 0, guards = 0, i = 0;
  for (GuardSeatEntry& entry : m_entries) {
    CSkinObjResBaseCom* item = rows->GetItem(i++);
    if (item && entry.row) {
      entry.row->Fill(item, entry.userid, entry.name, entry.guardmode, entry.cherishlevel,
                      entry.userid ? m_heads.Find(entry.userid) : nullptr, &m_cutHeads);
      // ShouldAsk must stay last in the condition, as a true answer already marks the question as
      // asked. The row has by then been filled with the remembered picture or the default one, so
      // it does not wait for the host.
      if (entry.userid && entry.row->head && m_heads.ShouldAsk(entry.userid, GetTickCount())) {
        HostRecordWriter ask(kHostAskHeadImage);
        ask.U32(entry.userid);
        SendToHost(ask.data(), ask.size());
      }
    }
    if (entry.isonline) ++online;
    // Empty seats count in neither number: two guards with one online, padded to three seats, give
    // "1/2".
    if (entry.userid) ++guards;
    if (me && entry.userid != 0 && entry.userid == me->m_dwUserId) SetText(m_pOpen, u"续费守护");
  }
  char count[32];
  std::snprintf(count, sizeof count, "%d/%d", online, guards);
  // Digits and the slash are plain ASCII, so widening each char is enough. Two ints and the slash
  // take at most 23 characters, which fits the buffer.
  SetText(m_pCount, std::u16string(count, count + std::char_traits<char>::length(count)));
}

void COpenGuardListObj::OnReturnPerformerCherishSeat(
    const KChannelMsg::ReturnPerformerCherishSeatKChannel& message) {
  // A reply for a performer who is no longer the current one would overwrite the wrong list.
  if (message.performerid() != CurrentPerformerId()) return;
  // A failed request leaves the list on screen as it was.
  if (message.retcode() != 0) {
    WriteLog("请求守护列表时，服务器返回失败！\n");
    return;
  }
  // Drops the entries and their row objects but not the container's items, which RebuildRows
  // refills for the new list.
  ClearEntries();
  for (const auto& item : message.arryiteminfos()) {
    GuardSeatEntry& entry = m_entries.emplace_back();
    entry.userid = item.userid();
    entry.name = CutAnsiText(item.name(), kNameBytes);
    entry.wealthlevel = item.wealthlevel();
    entry.wealthstar = item.wealthstar();
    entry.guardmode = item.guardmode();
    entry.cherishlevel = item.cherishlevel();
    entry.maxcherishlevel = item.maxcherishlevel();
    entry.relationvalue = item.relationvalue();
    entry.lastdaysrelation = item.lastdaysrelation();
    entry.isonline = item.isonline();
  }
  RebuildRows();
}

void COpenGuardListObj::OnReturnNotifyCherishSeatChange(
    const KChannelMsg::ReturnNotifyCherishSeatChangeKChannel& message) {
  if (message.performerid() != CurrentPerformerId()) return;
  const uint32_t id = message.cherishid();
  switch (message.bytype()) {
    case KChannelMsg::CHERISHCHANGETYPE_ADD: {
      // The fill leaves real guards ahead of empty seats, so a guard already listed is found
      // before a free seat and is not added twice. With guards 7 and 9 and one empty seat, id 9
      // reuses its own entry and id 12 takes the empty one.
      auto seat = std::find_if(m_entries.begin(), m_entries.end(),
                               [id](const GuardSeatEntry& e) { return e.userid == id || e.userid == 0; });
      GuardSeatEntry& entry = seat != m_entries.end() ? *seat : m_entries.emplace_back();
      entry.userid = id;
      ApplyChange(entry, message);
      // A full rebuild, as the new entry may need another item.
      RebuildRows();
      break;
    }
    case KChannelMsg::CHERISHCHANGETYPE_DEL: {
      auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                [id](const GuardSeatEntry& e) { return e.userid == id; });
      if (found == m_entries.end()) break;
      auto* rows = dynamic_cast<CSKLScrollContainerCom*>(m_pRows);
      // The item has to go before the entry, whose row holds the pointer it is found by. Removing
      // both keeps the remaining items and entries paired without a refill.
      if (rows && found->row && found->row->item) {
        const int index = rows->FindItem(found->row->item);
        if (index >= 0) rows->RemoveItem(index);
      }
      m_entries.erase(found);
      break;
    }
    case KChannelMsg::CHERISHCHANGETYPE_UPDATE: {
      auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                [id](const GuardSeatEntry& e) { return e.userid == id; });
      if (found != m_entries.end()) ApplyChange(*found, message);
      // New values can move the guard, so the whole list is sorted and filled again; the number of
      // items stays the same.
      FillRows();
      break;
    }
    default: break;
  }
}

void COpenGuardListObj::SetUserHeadImage(uint32_t userId, uint32_t customHead, uint32_t defaultHead,
                                         const CString& path) {
  // Id 0 marks empty seats, which must keep the skin's own head.
  if (userId == 0) return;
  bool shown = false;
  for (GuardSeatEntry& entry : m_entries) {
    if (entry.userid != userId || !entry.row) continue;
    // Updates the visible row directly; the answer stored below serves later fills.
    entry.row->SetHeadImage(customHead, defaultHead, path, &m_cutHeads);
    shown = true;
  }
  // Answers for other lists' users are not kept.
  if (shown) m_heads.Store(userId, GuardHead{customHead, defaultHead, path}, GetTickCount());
}

bool COpenGuardListObj::OnMouseEnter() {
  if (!m_pForm || !m_pOwner || !m_pForm->IsVisible() || m_entries.size() <= kMinRows) return false;
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(m_pOwner->GetSafeHwnd(), &cursor);
  const RECT r = m_pForm->GetRect();
  // The right and bottom edges lie outside, the same test OnTimer makes.
  if (cursor.x < r.left || cursor.x >= r.right || cursor.y < r.top || cursor.y >= r.bottom) return false;
  // From here the timer follows the cursor by itself, so leaving the panel needs no mouse event.
  m_bHover = 1;
  if (CTimerManager* timers = CTimerManager::GetInstance())
    timers->SetTimer(this, kGuardHoverTimer, kHoverIntervalMs, 1);
  return true;
}

int COpenGuardListObj::OnTimer(UINT id) {
  if (id != kGuardHoverTimer || !m_pForm || !m_pOwner) return 0;
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(m_pOwner->GetSafeHwnd(), &cursor);
  const RECT r = m_pForm->GetRect();
  // Two ticks in a row are needed either way. With both counts at zero, a cursor that stays inside
  // arms at about 300 ms and expands at about 600 ms; one tick on the other side starts the count
  // again, so brushing past does not move the panel.
  const bool inside = cursor.x >= r.left && cursor.x < r.right && cursor.y >= r.top && cursor.y < r.bottom;
  if (inside) {
    g_outsideTicks = 0;
    if (g_insideTicks == 0) {
      g_insideTicks = 1;
    } else if (!m_bExpanded) {
      m_bExpanded = 1;
      Relayout();
    }
  } else {
    g_insideTicks = 0;
    if (g_outsideTicks == 0) {
      g_outsideTicks = 1;
    } else {
      m_bHover = 0;
      // Stops the polling until OnMouseEnter starts it again.
      if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, kGuardHoverTimer);
      m_bExpanded = 0;
      Relayout();
    }
  }
  return 1;
}

void COpenGuardListObj::Relayout() {
  if (!m_pForm || !g_pVideoRoomMainWnd) return;
  CSkinObjResBaseCom* reference = g_pVideoRoomMainWnd->m_consumerRank.GetRoot();
  if (!reference) return;
  const CMainCharacter* me = CMainCharacter::GetInstance();
  const CActivitySwitch* switches = CActivitySwitch::GetInstance();
  // Either threshold missed is enough: a high level with too few stars is still gated. Without the
  // switch object only a missing user or a guest is gated.
  const bool gated = !me || me->m_bGuest ||
                     (switches && (me->m_dwWealthLevel < switches->m_dwWealthLevelThreshold ||
                                   me->m_dwWealthStar < switches->m_dwWealthStarThreshold));
  const LONG top = reference->GetRect().top;
  RECT r = m_pForm->GetRect();
  // With the rank's top at 200, a gated user's panel spans 201 to 375 whether hovered or not.
  // Others get 347 to 451, or 347 to 521 when expanded. Left and right stay as they are.
  const LONG newTop = gated ? top + 1 : top + 147;
  const LONG height = gated || m_bExpanded ? 174 : 104;
  r.top = newTop;
  r.bottom = newTop + height;
  m_pForm->SetRect(r);
  m_pForm->Invalidate();
  // The panel's lower edge moves by 70 px over this widget, so it is redrawn too.
  if (m_pTaskForm) m_pTaskForm->Invalidate();
}

void OnReturnNotifyGuardState(const KChannelMsg::ReturnNotifyGuardStateKChannel& message) {
  const std::string user = CutAnsiText(message.userchannelnickname(), kNameBytes);
  const std::string performer = CutAnsiText(message.performerchannelnickname(), kNameBytes);
  const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  // The host hears only of guards in the channel the user is in, while the banner below is played
  // for any channel.
  if (channel && message.channelid() == channel->m_nChannelId) SendHostGuardState(user, performer);
  BroadcastInfo banner;
  banner.dwUserId = banner.dwUserId2 = message.userid();
  banner.dwKind = BroadcastInfo::kGuardOpening;
  BroadcastInfo::CopyName(banner.szName, user);
  banner.dwWealthLevel = message.wealthlevel();
  banner.dwWealthStar = message.wealthstar();
  banner.dwPerformerId = message.performerid();
  BroadcastInfo::CopyName(banner.szPerformerName, performer);
  banner.nChannelId = message.channelid();
  banner.Play();
}
