/*
 * Keeps two ranked lists, day and week, each as a vector of user ids in order plus a map from id
 * to entry, and shows them in the scroll containers of a two-page tab. Full-list messages rebuild
 * both structures through Replace, rank messages go through Reorder, and either then redraws with
 * RefreshRows; point messages touch a single entry through SetPoints. InitUI has to run first,
 * since it finds the controls the others draw on. Apart from the data, a timer armed by
 * OnMouseEnter polls the cursor and grows or shrinks the panel.
 */
#include "orvanta/room/lists/ConsumerRankObj.h"

#include <algorithm>

#include "orvanta/Net/ChannelRequests.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/app/host/HostRecord.h"
#include "orvanta/room/lists/ListItems.h"
#include "platform/skin/skl_lists.h"
#include "platform/win/window.h"

namespace {

constexpr int kRankHoverTimer = 1;
constexpr uint32_t kHoverIntervalMs = 200;
constexpr int kCollapsedHeight = 146;
constexpr size_t kNameBytes = 32;

// The handlers drop messages for another performer, and all messages while there is no channel
// object.
bool ForCurrentPerformer(uint32_t performerId) {
  const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  return channel && performerId == channel->PerformerId();
}

// Both pages name their container alike, so the search starts from the page's form, not from the
// tab. A missing page or a control of another class gives null, which RefreshRows takes as nothing
// to draw.
CSKLScrollContainerCom* ContainerIn(CSkinObjResBaseCom* tab, const char16_t* form) {
  CSkinObjResBaseCom* page = tab->GetObjectByCaption(SKL_TYPE_FORM, form, 0);
  return page ? dynamic_cast<CSKLScrollContainerCom*>(
                    page->GetObjectByCaption(SKL_TYPE_SCROLLCONTAINER, u"ScrollContainer", 0))
              : nullptr;
}

// A form beside the panel in the room's right column, which the panel overlaps when it grows.
CSkinObjResBaseCom* Neighbour(CSkinObjResBaseCom* root, const char16_t* caption) {
  CSkinObjResBaseCom* column = root->GetParent();
  return column ? column->GetObjectByCaption(SKL_TYPE_FORM, caption, 0) : nullptr;
}

void SetHeight(CSkinObjResBaseCom* form, int height) {
  RECT r = form->GetRect();
  r.bottom = r.top + height;
  form->SetRect(r);
}

// Rebuilds a list from a full message. Clearing the entries also drops their pointers to row
// controls; the new ones stay null until RefreshRows fills the items.
template <typename Users>
void Replace(const Users& users, std::vector<uint32_t>& order, std::map<uint32_t, ConsumerRankEntry>& entries,
             CSKLScrollContainerCom* rows, uint32_t (*points)(const typename Users::value_type&)) {
  order.clear();
  entries.clear();
  for (const auto& user : users) {
    ConsumerRankEntry entry;
    entry.userId = user.userid();
    entry.points = points(user);
    entry.name = CutAnsiText(user.username(), kNameBytes);
    order.push_back(user.userid());
    entries.emplace(user.userid(), std::move(entry));  // a repeated id keeps its first entry
  }
  KeepItemCount(rows, order.size());  // the items the last list left are refilled
}

// Applies new places and points to the entries already held. An id without an entry still takes
// its place in the order, so those behind it keep their rank, and RefreshRows passes over it.
template <typename Users>
void Reorder(const Users& users, std::vector<uint32_t>& order, std::map<uint32_t, ConsumerRankEntry>& entries,
             uint32_t (*points)(const typename Users::value_type&)) {
  order.clear();
  for (const auto& user : users) {
    auto found = entries.find(user.userid());
    if (found != entries.end()) found->second.points = points(user);
    order.push_back(user.userid());
  }
}

void SetPoints(std::map<uint32_t, ConsumerRankEntry>& entries, uint32_t userId, uint32_t points) {
  auto found = entries.find(userId);
  if (found == entries.end()) return;
  found->second.points = points;
  // The control is null until RefreshRows has bound the entry to an item; that fill then shows the
  // stored points. The order stays as it is, even if the new total would outrank a neighbour.
  if (found->second.row.point) found->second.row.ShowPoints(points);
}

}  // namespace

int ConsumerRankHeight(size_t rows) {
  if (rows <= 3) return kCollapsedHeight;
  // Five rows give 146 + 25 * 2 = 196, and ten or more stop at 146 + 25 * 7 = 321. Capping before
  // the cast keeps a huge count from overflowing int.
  return kCollapsedHeight + 25 * (static_cast<int>(std::min<size_t>(rows, 10)) - 3);
}

int CConsumerRankObj::InitUI(CSkinObjResBaseCom* root, CWnd* owner) {
  if (!root || !owner) return 0;
  m_pRoot = root;
  m_pOwner = owner;
  m_pGuardForm = Neighbour(root, u"UIForm_Guard");
  m_pTaskForm = Neighbour(root, u"UIForm_SingerTask");
  m_pTab = dynamic_cast<CSKLTabCtrlCom*>(root->GetObjectByCaption(SKL_TYPE_TAB, u"TabCtrl_DayWeek", 0));
  // Without the tab the call still succeeds: both containers stay null, so RefreshRows and
  // Relayout do nothing.
  if (!m_pTab) return 1;
  m_pDayRows = ContainerIn(m_pTab, u"UIForm_Day");
  m_pWeekRows = ContainerIn(m_pTab, u"UIForm_Week");
  return 1;
}

void CConsumerRankObj::OnNotifyPerformerRichRednecks(
    const KChannelMsg::NotifyPerformerRichRednecksKChannel& message) {
  if (!ForCurrentPerformer(message.performerid())) return;
  Replace(
      message.arryuserinfo(), m_weekOrder, m_week, m_pWeekRows,
      +[](const KChannelMsg::NotifyPerformerRichRednecksKChannel::WeekUserInfo& u) {
        return u.consumeweek();
      });
  RefreshRows(1);
}

void CConsumerRankObj::OnNotifyRefreshRichRednecksRank(
    const KChannelMsg::NotifyRefreshRichRednecksRankKChannel& message) {
  if (!ForCurrentPerformer(message.performerid())) return;
  Reorder(
      message.arryuserinfo(), m_weekOrder, m_week,
      +[](const KChannelMsg::NotifyRefreshRichRednecksRankKChannel::WeekUserInfo& u) {
        return u.consumeweek();
      });
  RefreshRows(1);
}

void CConsumerRankObj::OnNotifyRefreshRichRedneckPoint(
    const KChannelMsg::NotifyRefreshRichRedneckPointKChannel& message) {
  if (!ForCurrentPerformer(message.performerid())) return;
  SetPoints(m_week, message.userid(), message.consumeweek());
}

void CConsumerRankObj::OnNotifyDailyRichRednecks(
    const KChannelMsg::NotifyDailyRichRednecksKChannel& message) {
  if (!ForCurrentPerformer(message.performerid())) return;
  Replace(
      message.arryuserinfo(), m_dayOrder, m_day, m_pDayRows,
      +[](const KChannelMsg::NotifyDailyRichRednecksKChannel::DailyUserInfo& u) { return u.consumedaily(); });
  RefreshRows(0);
}

void CConsumerRankObj::OnNotifyRefreshDailyRichRednecksRank(
    const KChannelMsg::NotifyRefreshDailyRichRednecksRankKChannel& message) {
  if (!ForCurrentPerformer(message.performerid())) return;
  Reorder(
      message.arryuserinfo(), m_dayOrder, m_day,
      +[](const KChannelMsg::NotifyRefreshDailyRichRednecksRankKChannel::DailyUserInfo& u) {
        return u.consumedaily();
      });
  RefreshRows(0);
}

void CConsumerRankObj::OnNotifyRefreshDailyRichRednecksPoint(
    const KChannelMsg::NotifyRefreshDailyRichRednecksPointKChannel& message) {
  if (!ForCurrentPerformer(message.performerid())) return;
  SetPoints(m_day, message.userid(), message.consumedaily());
}

void CConsumerRankObj::RefreshRows(int list) {
  CSKLScrollContainerCom* rows = GetContainer(list);
  if (!m_pRoot || !rows) return;
  const std::vector<uint32_t>& order = list == 0 ? m_dayOrder : m_weekOrder;
  std::map<uint32_t, ConsumerRankEntry>& entries = list == 0 ? m_day : m_week;
  for (size_t i = 0; i < order.size(); ++i) {
    CSkinObjResBaseCom* item = rows->GetItem(static_cast<int>(i));
    auto found = entries.find(order[i]);
    if (!item || found == entries.end()) continue;
    ConsumerRankEntry& entry = found->second;
    // A top place with id 0 shows the default head, with no lookup and no question to the host.
    const bool top = i < 3 && entry.userId != 0;
    entry.row.Fill(item, entry.userId, entry.name, entry.points, static_cast<uint32_t>(i + 1),
                   top ? m_heads.Find(entry.userId) : nullptr, &m_cutHeads);
    // The host is asked about a top user's head once, not again for every list.
    if (top && m_heads.ShouldAsk(entry.userId, GetTickCount())) {
      HostRecordWriter ask(kHostAskHeadImage);
      ask.U32(entry.userId);
      SendToHost(ask.data(), ask.size());
    }
  }
  rows->Invalidate();  // one paint for the whole list
}

ConsumerRankEntry* CConsumerRankObj::FindDayEntry(uint32_t userId) {
  auto found = m_day.find(userId);
  return found == m_day.end() ? nullptr : &found->second;
}

ConsumerRankEntry* CConsumerRankObj::FindWeekEntry(uint32_t userId) {
  auto found = m_week.find(userId);
  return found == m_week.end() ? nullptr : &found->second;
}

// A user may stand in both lists, so both rows are offered the picture. A row outside the top
// three ignores it, but the answer is still cached and is found if the user climbs later.
void CConsumerRankObj::SetUserHeadImage(uint32_t userId, uint32_t customHead, uint32_t defaultHead,
                                        const CString& path) {
  ConsumerRankEntry* day = FindDayEntry(userId);
  ConsumerRankEntry* week = FindWeekEntry(userId);
  if (day) day->row.SetHeadImage(customHead, defaultHead, path, &m_cutHeads);
  if (week) week->row.SetHeadImage(customHead, defaultHead, path, &m_cutHeads);
  // Kept for the lists to come; answers for users of neither list are not.
  if (userId != 0 && (day || week))
    m_heads.Store(userId, GuardHead{customHead, defaultHead, path}, GetTickCount());
}

// Both orders are empty by the time RefreshRows runs, so it only repaints the bare containers. The
// head answers in m_heads are kept for the next lists.
void CConsumerRankObj::ClearLists() {
  m_dayOrder.clear();
  m_weekOrder.clear();
  if (m_pDayRows) m_pDayRows->Clear();
  if (m_pWeekRows) m_pWeekRows->Clear();
  m_day.clear();
  m_week.clear();
  RefreshRows(0);
  RefreshRows(1);
}

int CConsumerRankObj::OnMouseEnter() {
  // m_bHover stays set until OnTimer finds the cursor gone, so further calls during a hover do not
  // arm the timer again.
  if (!m_pOwner || !m_pRoot || m_bHover) return 0;
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(m_pOwner->GetSafeHwnd(), &cursor);
  const RECT r = m_pRoot->GetRect();
  if (cursor.x < r.left || cursor.x >= r.right || cursor.y < r.top || cursor.y >= r.bottom) return 0;
  m_bHover = 1;
  if (CTimerManager* timers = CTimerManager::GetInstance())
    timers->SetTimer(this, kRankHoverTimer, kHoverIntervalMs, 1);
  return 1;
}

void CConsumerRankObj::Relayout() {
  if (!m_pRoot || !m_pOwner || !m_pTab) return;
  const std::vector<uint32_t>& order = m_pTab->GetCurSel() == 0 ? m_dayOrder : m_weekOrder;
  SetHeight(m_pRoot, ConsumerRankHeight(order.size()));
  RedrawNeighbours();
}

void CConsumerRankObj::RedrawNeighbours() {
  for (CSkinObjResBaseCom* form : {m_pGuardForm, m_pTaskForm})
    if (form) form->Invalidate();
}

// Debounces the hover: two ticks in a row inside expand the panel, two in a row outside collapse
// it and stop the timer, and a tick on the other side starts the count over. At 200 ms a tick, the
// panel opens about 400 ms after OnMouseEnter.
int CConsumerRankObj::OnTimer(UINT id) {
  if (id != kRankHoverTimer || !m_pRoot || !m_pOwner) return 1;
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(m_pOwner->GetSafeHwnd(), &cursor);
  const RECT r = m_pRoot->GetRect();
  // The rectangle is read afresh, so once the panel has grown, the added rows count as inside.
  const bool inside = cursor.x >= r.left && cursor.x < r.right && cursor.y >= r.top && cursor.y < r.bottom;
  if (inside) {
    m_dwLeaveCount = 0;
    if (m_dwEnterCount >= 1) {
      // Relayout runs once per hover here, so a list that changes while the panel is open does not
      // resize it from this timer.
      if (!m_bExpanded) {
        Relayout();
        m_bExpanded = 1;
      }
    } else {
      m_dwEnterCount = 1;
    }
  } else {
    m_dwEnterCount = 0;
    if (m_dwLeaveCount >= 1) {
      m_bHover = 0;
      if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, kRankHoverTimer);
      SetHeight(m_pRoot, kCollapsedHeight);
      m_pRoot->Invalidate();
      // Comes after the shrink, so that the forms the panel has uncovered are painted again.
      RedrawNeighbours();
      m_bExpanded = 0;
    } else {
      m_dwLeaveCount = 1;
    }
  }
  return 1;
}
