// The room window's handlers of channel messages: each goes to the panel that owns it. Installed by
// the room window while it has its window.
#pragma once

#include "orvanta/room/RoomMessageHandlers.h"

// Declares the handler set that replaces the interface's defaults once the room has its panels. It
// overrides each handler of IRoomMessageHandlers, so no message falls through to an empty default
// while it is installed. A message arrives from its route through RoomMessageHandlers and leaves
// through the reference to the room. The object must be installed with SetRoomMessageHandlers to
// receive anything, and replaced there before it is destroyed, since that pointer does not own it.
class CVideoRoomMainWnd;

class CRoomWindowHandlers : public IRoomMessageHandlers {
 public:
  // Binds the room without calling into it; the reference must stay valid for as long as messages
  // can arrive.
  explicit CRoomWindowHandlers(CVideoRoomMainWnd& room) : m_room(room) {}

  // Keep the override keyword on these methods: the base versions have bodies, so a signature that
  // drifted apart would otherwise compile and its messages would be lost silently.
  void OnReturnEnter(const KChannelMsg::ReturnEnterKChannel& message) override;
  void OnNotifyUserPerform(const KChannelMsg::NotifyUserPerformKChannel& message) override;
  void OnNotifyUserUnPerform(const KChannelMsg::NotifyUserUnPerformKChannel& message) override;
  void OnNotifyVideoMsgCommon(const KChannelMsg::NotifyVideoMsgCommon& message) override;
  void OnNotifyMemberInfo(const KChannelMsg::NotifyMemberInfoKChannel& message) override;
  void OnNotifyUpdateWealthInfo(const KChannelMsg::NotifyUpdateWealthInfoKChannel& message) override;
  void OnNotifyUserMountInfo(const KChannelMsg::NotifyUserMountInfoK& message) override;
  void OnNotifyEnter(const KChannelMsg::NotifyEnterKChannel& message) override;
  void OnNotifyPresentItem(const KChannelMsg::NotifyPresentItemKChannel& message) override;
  void OnReturnNotifyGuardState(const KChannelMsg::ReturnNotifyGuardStateKChannel& message) override;
  void OnReturnPerformerCherishSeat(const KChannelMsg::ReturnPerformerCherishSeatKChannel& message) override;
  void OnReturnNotifyCherishSeatChange(
      const KChannelMsg::ReturnNotifyCherishSeatChangeKChannel& message) override;
  void OnNotifyPerformerRichRednecks(
      const KChannelMsg::NotifyPerformerRichRednecksKChannel& message) override;
  void OnNotifyRefreshRichRednecksRank(
      const KChannelMsg::NotifyRefreshRichRednecksRankKChannel& message) override;
  void OnNotifyRefreshRichRedneckPoint(
      const KChannelMsg::NotifyRefreshRichRedneckPointKChannel& message) override;
  void OnNotifyDailyRichRednecks(const KChannelMsg::NotifyDailyRichRednecksKChannel& message) override;
  void OnNotifyRefreshDailyRichRednecksRank(
      const KChannelMsg::NotifyRefreshDailyRichRednecksRankKChannel& message) override;
  void OnNotifyRefreshDailyRichRednecksPoint(
      const KChannelMsg::NotifyRefreshDailyRichRednecksPointKChannel& message) override;
  void OnReturnPresentItemInfoList(const KChannelMsg::ReturnPresentItemInfoListKChannel& message) override;
  void OnNotifySingerFollowChange(const KChannelMsg::NotifySingerFollowChangeKChannel& message) override;
  void OnReturnPublicChat(const KChannelMsg::ReturnPublicChatKChannel& message) override;
  void OnNotifyPublicChat(const KChannelMsg::NotifyPublicChatKChannel& message) override;
  void OnNotifySingerWinsActivity(const KChannelMsg::NotifySingerWinsActivity& message) override;
  void OnNotifySingerAccomplish(const KChannelMsg::NotifySingerAccomplish& message) override;
  void OnNotifyChannelRobInfo(const KChannelMsg::NotifyChannelRobInfo& message) override;
  // The one handler whose default is not empty, so removing this override would bring back the
  // hide, box and quit sequence.
  void OnNotifyKickUserWithTime(const KChannelMsg::NotifyKickUserWithTimeKChannel& message) override;

 private:
  // Borrowed from the creator; nothing here closes or frees the window.
  CVideoRoomMainWnd& m_room;
};
