/*
 * Hands each parsed channel message on to the part of the room that deals with it, and does no
 * work of its own on the content. Targets are the window itself, its model, its panels, the shared
 * gift catalogue and a few free functions. The calls are direct and synchronous, so a message
 * reference is needed no longer than the call, unless a target keeps it. The panels are reached
 * through m_room, which must therefore be alive whenever a message comes in.
 */
#include "orvanta/room/RoomWindowHandlers.h"

#include "orvanta/room/VideoRoomMainWnd.h"
#include "orvanta/room/model/ChannelSceneHelper.h"

void CRoomWindowHandlers::OnReturnEnter(const KChannelMsg::ReturnEnterKChannel& message) {
  m_room.OnReturnEnter(message);
}
void CRoomWindowHandlers::OnNotifyUserPerform(const KChannelMsg::NotifyUserPerformKChannel& message) {
  m_room.OnNotifyUserPerform(message);
}
void CRoomWindowHandlers::OnNotifyUserUnPerform(const KChannelMsg::NotifyUserUnPerformKChannel& message) {
  m_room.OnNotifyUserUnPerform(message);
}
void CRoomWindowHandlers::OnNotifyVideoMsgCommon(const KChannelMsg::NotifyVideoMsgCommon& message) {
  m_room.OnNotifyVideoMsgCommon(message);
}
void CRoomWindowHandlers::OnNotifyMemberInfo(const KChannelMsg::NotifyMemberInfoKChannel& message) {
  // Member and wealth messages change the room's model, not a panel directly.
  m_room.Model().OnNotifyMemberInfo(message);
}
void CRoomWindowHandlers::OnNotifyUpdateWealthInfo(const KChannelMsg::NotifyUpdateWealthInfoKChannel& message) {
  m_room.Model().OnNotifyUpdateWealthInfo(message);
}
// The leading :: on the call is required: without it the name would resolve to this method, which
// would call itself without end.
void CRoomWindowHandlers::OnNotifyUserMountInfo(const KChannelMsg::NotifyUserMountInfoK& message) {
  ::OnNotifyUserMountInfo(message);
}
// Calls the global function of the same name, so the :: must stay here as well.
void CRoomWindowHandlers::OnReturnPublicChat(const KChannelMsg::ReturnPublicChatKChannel& message) {
  ::OnReturnPublicChat(message);
}
void CRoomWindowHandlers::OnNotifyPublicChat(const KChannelMsg::NotifyPublicChatKChannel& message) {
  // The chat display sits inside the public chat panel and takes the chat, singer activity,
  // accomplishment, rob and kick messages.
  m_room.m_publicChat.GetChatShow().OnNotifyPublicChat(message);
}
void CRoomWindowHandlers::OnNotifySingerWinsActivity(const KChannelMsg::NotifySingerWinsActivity& message) {
  m_room.m_publicChat.GetChatShow().OnNotifySingerWinsActivity(message);
}
void CRoomWindowHandlers::OnNotifySingerAccomplish(const KChannelMsg::NotifySingerAccomplish& message) {
  m_room.m_publicChat.GetChatShow().OnNotifySingerAccomplish(message);
}
void CRoomWindowHandlers::OnNotifyChannelRobInfo(const KChannelMsg::NotifyChannelRobInfo& message) {
  m_room.m_publicChat.GetChatShow().OnNotifyChannelRobInfo(message);
}
void CRoomWindowHandlers::OnNotifyEnter(const KChannelMsg::NotifyEnterKChannel& message) {
  m_room.m_sceneMsg.OnNotifyEnter(message);
}
void CRoomWindowHandlers::OnNotifyPresentItem(const KChannelMsg::NotifyPresentItemKChannel& message) {
  m_room.m_sceneMsg.OnNotifyPresentItem(message);
}
void CRoomWindowHandlers::OnReturnPresentItemInfoList(
    const KChannelMsg::ReturnPresentItemInfoListKChannel& message) {
  // The catalogue is shared through GetChannelSceneHelper and not held by m_room, so the list
  // filled here is the one CRoomSceneGiftSource reads.
  GetChannelSceneHelper()->OnReturnPresentItemInfoList(message);
}
void CRoomWindowHandlers::OnNotifySingerFollowChange(
    const KChannelMsg::NotifySingerFollowChangeKChannel& message) {
  // The singer info is part of the video show panel, hence the two steps to reach it.
  m_room.m_videoShow.GetSingerInfo().OnNotifySingerFollowChange(message);
}
// Another forward to a global function, where dropping the :: would recurse.
void CRoomWindowHandlers::OnReturnNotifyGuardState(
    const KChannelMsg::ReturnNotifyGuardStateKChannel& message) {
  ::OnReturnNotifyGuardState(message);
}
void CRoomWindowHandlers::OnReturnPerformerCherishSeat(
    const KChannelMsg::ReturnPerformerCherishSeatKChannel& message) {
  // The seat list and the later seat changes go to the same guard list, which keeps them
  // consistent in one place.
  m_room.m_guardList.OnReturnPerformerCherishSeat(message);
}
void CRoomWindowHandlers::OnReturnNotifyCherishSeatChange(
    const KChannelMsg::ReturnNotifyCherishSeatChangeKChannel& message) {
  m_room.m_guardList.OnReturnNotifyCherishSeatChange(message);
}
void CRoomWindowHandlers::OnNotifyPerformerRichRednecks(
    const KChannelMsg::NotifyPerformerRichRednecksKChannel& message) {
  // All six rich-fan messages, the three weekly and the three daily ones, end at this one rank
  // panel.
  m_room.m_consumerRank.OnNotifyPerformerRichRednecks(message);
}
void CRoomWindowHandlers::OnNotifyRefreshRichRednecksRank(
    const KChannelMsg::NotifyRefreshRichRednecksRankKChannel& message) {
  m_room.m_consumerRank.OnNotifyRefreshRichRednecksRank(message);
}
void CRoomWindowHandlers::OnNotifyRefreshRichRedneckPoint(
    const KChannelMsg::NotifyRefreshRichRedneckPointKChannel& message) {
  m_room.m_consumerRank.OnNotifyRefreshRichRedneckPoint(message);
}
void CRoomWindowHandlers::OnNotifyDailyRichRednecks(
    const KChannelMsg::NotifyDailyRichRednecksKChannel& message) {
  m_room.m_consumerRank.OnNotifyDailyRichRednecks(message);
}
void CRoomWindowHandlers::OnNotifyRefreshDailyRichRednecksRank(
    const KChannelMsg::NotifyRefreshDailyRichRednecksRankKChannel& message) {
  m_room.m_consumerRank.OnNotifyRefreshDailyRichRednecksRank(message);
}
void CRoomWindowHandlers::OnNotifyRefreshDailyRichRednecksPoint(
    const KChannelMsg::NotifyRefreshDailyRichRednecksPointKChannel& message) {
  m_room.m_consumerRank.OnNotifyRefreshDailyRichRednecksPoint(message);
}
// Replaces the base handling and does not call it, so while this object is installed the chat
// display decides what a kick does.
void CRoomWindowHandlers::OnNotifyKickUserWithTime(const KChannelMsg::NotifyKickUserWithTimeKChannel& message) {
  m_room.m_publicChat.GetChatShow().OnNotifyKickUserWithTime(message);
}
