// The rich-fan rank list: the performer's biggest spenders of the day and of the week.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "KChannelMsg.pb.h"
#include "orvanta/app/core/TimerManager.h"
#include "orvanta/room/lists/ConsumerRankRow.h"
#include "orvanta/room/lists/GuardHeadCache.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/cstring.h"
#include "platform/skin/skyloom.h"

class CSKLScrollContainerCom;

class CConsumerRankObj : public ITimerCallBack {
 public:
  CConsumerRankObj() = default;
  CConsumerRankObj(const CConsumerRankObj&) = delete;
  CConsumerRankObj& operator=(const CConsumerRankObj&) = delete;

  // The room's "UIForm_Contribution" and the room; 0 when either is missing, else 1.
  int InitUI(CSkinObjResBaseCom* root, CWnd* owner);
  void OnNotifyPerformerRichRednecks(const KChannelMsg::NotifyPerformerRichRednecksKChannel& message);
  void OnNotifyRefreshRichRednecksRank(const KChannelMsg::NotifyRefreshRichRednecksRankKChannel& message);
  void OnNotifyRefreshRichRedneckPoint(const KChannelMsg::NotifyRefreshRichRedneckPointKChannel& message);
  void OnNotifyDailyRichRednecks(const KChannelMsg::NotifyDailyRichRednecksKChannel& message);
  void OnNotifyRefreshDailyRichRednecksRank(
      const KChannelMsg::NotifyRefreshDailyRichRednecksRankKChannel& message);
  void OnNotifyRefreshDailyRichRednecksPoint(
      const KChannelMsg::NotifyRefreshDailyRichRednecksPointKChannel& message);
  void SetUserHeadImage(uint32_t userId, uint32_t customHead, uint32_t defaultHead, const CString& path);
  // The performer left.
  void ClearLists();
  // 1 when it armed the hover timer, else 0.
  int OnMouseEnter();
  void Relayout();
  int OnTimer(UINT id) override;

  // 0 the day list, 1 the week list.
  void RefreshRows(int list);
  ConsumerRankEntry* FindDayEntry(uint32_t userId);
  ConsumerRankEntry* FindWeekEntry(uint32_t userId);
  const std::vector<uint32_t>& DayOrder() const { return m_dayOrder; }
  const std::vector<uint32_t>& WeekOrder() const { return m_weekOrder; }
  CSKLScrollContainerCom* GetContainer(int list) const { return list == 0 ? m_pDayRows : m_pWeekRows; }

  bool IsBound() const { return m_pRoot != nullptr; }
  // The panel's form, which the room shows to users rich enough for it.
  CSkinObjResBaseCom* GetRoot() const { return m_pRoot; }
  CSKLTabCtrlCom* GetTabCtrl() const { return m_pTab; }  // "TabCtrl_DayWeek"

 private:
  // The guard list and the anchor-task widget, which the panel overlaps as it grows and shrinks.
  void RedrawNeighbours();

  CSkinObjResBaseCom* m_pRoot = nullptr;
  CWnd* m_pOwner = nullptr;
  CSKLTabCtrlCom* m_pTab = nullptr;
  CSkinObjResBaseCom* m_pGuardForm = nullptr;  // "UIForm_Guard", below the panel
  CSkinObjResBaseCom* m_pTaskForm = nullptr;   // "UIForm_SingerTask", the anchor-task widget
  CSKLScrollContainerCom* m_pDayRows = nullptr;
  CSKLScrollContainerCom* m_pWeekRows = nullptr;
  std::vector<uint32_t> m_dayOrder;
  std::map<uint32_t, ConsumerRankEntry> m_day;
  std::vector<uint32_t> m_weekOrder;
  std::map<uint32_t, ConsumerRankEntry> m_week;
  CGuardHeadCache m_heads;  // the host's answers about the top users' heads
  CRoundHeadShelf m_cutHeads;
  uint8_t m_bHover = 0;
  uint8_t m_bExpanded = 0;
  uint32_t m_dwEnterCount = 0;
  uint32_t m_dwLeaveCount = 0;
};

// The collapsed height is 146 px; each row beyond three adds 25 px, up to ten rows.
int ConsumerRankHeight(size_t rows);
