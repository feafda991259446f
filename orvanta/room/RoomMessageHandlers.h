// The room window's handlers of channel messages, as their routes reach them (RoomRoutes.h). The
// room installs its implementation when its panels exist; until then the calls go nowhere. Each
// method is named after the handler it stands for, written above it, and gets its message parsed
// once by the router; the routes exist only while the room window does.
#pragma once

#include <cstdint>

#include "KChannelMsg.pb.h"

class IRoomMessageHandlers {
 public:
  virtual ~IRoomMessageHandlers() = default;

  // CVideoRoomMainWnd::OnReturnEnter, OnNotifyUserPerform, OnNotifyUserUnPerform, OnNotifyVideoMsgCommon.
  virtual void OnReturnEnter(const KChannelMsg::ReturnEnterKChannel& /*message*/) {}
  virtual void OnNotifyUserPerform(const KChannelMsg::NotifyUserPerformKChannel& /*message*/) {}
  virtual void OnNotifyUserUnPerform(const KChannelMsg::NotifyUserUnPerformKChannel& /*message*/) {}
  virtual void OnNotifyVideoMsgCommon(const KChannelMsg::NotifyVideoMsgCommon& /*message*/) {}

  // CVideoChannelInfo::OnNotifyMemberInfo, OnNotifyUpdateWealthInfo.
  virtual void OnNotifyMemberInfo(const KChannelMsg::NotifyMemberInfoKChannel& /*message*/) {}
  virtual void OnNotifyUpdateWealthInfo(const KChannelMsg::NotifyUpdateWealthInfoKChannel& /*message*/) {}

  // CVideoSceneMsgShowObj::OnNotifyEnter, OnNotifyPresentItem.
  virtual void OnNotifyEnter(const KChannelMsg::NotifyEnterKChannel& /*message*/) {}
  virtual void OnNotifyPresentItem(const KChannelMsg::NotifyPresentItemKChannel& /*message*/) {}

  // CChannelSceneHelper::OnReturnPresentItemInfoList, on the catalogue GetChannelSceneHelper returns.
  virtual void OnReturnPresentItemInfoList(const KChannelMsg::ReturnPresentItemInfoListKChannel& /*message*/) {}

  // CVideoSingerInfoObj::OnNotifySingerFollowChange.
  virtual void OnNotifySingerFollowChange(const KChannelMsg::NotifySingerFollowChangeKChannel& /*message*/) {}

  // The free functions OnReturnPublicChat, OnReturnNotifyGuardState, OnNotifyUserMountInfo.
  virtual void OnReturnPublicChat(const KChannelMsg::ReturnPublicChatKChannel& /*message*/) {}
  virtual void OnReturnNotifyGuardState(const KChannelMsg::ReturnNotifyGuardStateKChannel& /*message*/) {}
  virtual void OnNotifyUserMountInfo(const KChannelMsg::NotifyUserMountInfoK& /*message*/) {}

  // COpenGuardListObj::OnReturnPerformerCherishSeat, OnReturnNotifyCherishSeatChange.
  virtual void OnReturnPerformerCherishSeat(const KChannelMsg::ReturnPerformerCherishSeatKChannel& /*message*/) {}
  virtual void OnReturnNotifyCherishSeatChange(const KChannelMsg::ReturnNotifyCherishSeatChangeKChannel& /*message*/) {}

  // CConsumerRankObj: the rich-fan week and day lists.
  virtual void OnNotifyPerformerRichRednecks(const KChannelMsg::NotifyPerformerRichRednecksKChannel& /*message*/) {}
  virtual void OnNotifyRefreshRichRednecksRank(const KChannelMsg::NotifyRefreshRichRednecksRankKChannel& /*message*/) {}
  virtual void OnNotifyRefreshRichRedneckPoint(const KChannelMsg::NotifyRefreshRichRedneckPointKChannel& /*message*/) {}
  virtual void OnNotifyDailyRichRednecks(const KChannelMsg::NotifyDailyRichRednecksKChannel& /*message*/) {}
  virtual void OnNotifyRefreshDailyRichRednecksRank(const KChannelMsg::NotifyRefreshDailyRichRednecksRankKChannel& /*message*/) {}
  virtual void OnNotifyRefreshDailyRichRednecksPoint(const KChannelMsg::NotifyRefreshDailyRichRednecksPointKChannel& /*message*/) {}

  // CVideoPublicChatShowObj, the public chat display: OnNotifyPublicChat, OnNotifySingerWinsActivity,
  // OnNotifySingerAccomplish, OnNotifyChannelRobInfo and OnNotifyKickUserWithTime.
  virtual void OnNotifyPublicChat(const KChannelMsg::NotifyPublicChatKChannel& /*message*/) {}
  virtual void OnNotifySingerWinsActivity(const KChannelMsg::NotifySingerWinsActivity& /*message*/) {}
  virtual void OnNotifySingerAccomplish(const KChannelMsg::NotifySingerAccomplish& /*message*/) {}
  virtual void OnNotifyChannelRobInfo(const KChannelMsg::NotifyChannelRobInfo& /*message*/) {}
  // The kick needs no panel, so the default is the whole handler: for the own user the room window
  // hides, the box is shown over it and the program ends.
  virtual void OnNotifyKickUserWithTime(const KChannelMsg::NotifyKickUserWithTimeKChannel& notice);
};

IRoomMessageHandlers& RoomMessageHandlers();
// Installs the room's implementation (null: the defaults again).
void SetRoomMessageHandlers(IRoomMessageHandlers* handlers);
