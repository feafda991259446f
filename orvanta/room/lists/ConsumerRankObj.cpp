#include "orvanta/room/lists/ConsumerRankObj.h"

int CConsumerRankObj::InitUI(CSkinObjResBaseCom* root, CWnd* owner) {
  if (!root || !owner) return 0;
  m_pRoot = root;
  m_pOwner = owner;
  m_pTab = dynamic_cast<CSKLTabCtrlCom*>(root->GetObjectByCaption(SKL_TYPE_TAB, u"TabCtrl_DayWeek", 0));
  return 1;
}

void CConsumerRankObj::OnNotifyPerformerRichRednecks(
    const KChannelMsg::NotifyPerformerRichRednecksKChannel& /*message*/) {}

void CConsumerRankObj::OnNotifyRefreshRichRednecksRank(
    const KChannelMsg::NotifyRefreshRichRednecksRankKChannel& /*message*/) {}

void CConsumerRankObj::OnNotifyRefreshRichRedneckPoint(
    const KChannelMsg::NotifyRefreshRichRedneckPointKChannel& /*message*/) {}

void CConsumerRankObj::OnNotifyDailyRichRednecks(
    const KChannelMsg::NotifyDailyRichRednecksKChannel& /*message*/) {}

void CConsumerRankObj::OnNotifyRefreshDailyRichRednecksRank(
    const KChannelMsg::NotifyRefreshDailyRichRednecksRankKChannel& /*message*/) {}

void CConsumerRankObj::OnNotifyRefreshDailyRichRednecksPoint(
    const KChannelMsg::NotifyRefreshDailyRichRednecksPointKChannel& /*message*/) {}

void CConsumerRankObj::SetUserHeadImage(uint32_t /*userId*/, uint32_t /*customHead*/,
                                        uint32_t /*defaultHead*/, const CString& /*path*/) {}

void CConsumerRankObj::ClearLists() {}

int CConsumerRankObj::OnMouseEnter() {
  return 0;
}

void CConsumerRankObj::Relayout() {}

int CConsumerRankObj::OnTimer(UINT /*id*/) {
  return 0;
}
