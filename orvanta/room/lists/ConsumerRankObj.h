// The rich-fan rank list: the performer's biggest spenders of the day and of the week.
#pragma once

#include <cstdint>

#include "KChannelMsg.pb.h"
#include "orvanta/app/core/TimerManager.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/cstring.h"
#include "platform/skin/skyloom.h"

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

  bool IsBound() const { return m_pRoot != nullptr; }
  // The panel's form, which the room shows to users rich enough for it.
  CSkinObjResBaseCom* GetRoot() const { return m_pRoot; }
  CSKLTabCtrlCom* GetTabCtrl() const { return m_pTab; }  // "TabCtrl_DayWeek"

 private:
  CSkinObjResBaseCom* m_pRoot = nullptr;
  CWnd* m_pOwner = nullptr;
  CSKLTabCtrlCom* m_pTab = nullptr;
};
