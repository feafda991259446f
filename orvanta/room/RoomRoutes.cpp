/*
 * Connects the room's channel messages to their handlers by adding one registration per message
 * type to the caller's route set. Room messages pass through ToRoom, which finds the installed
 * handlers when a message arrives, so registration may come before the room installs its own. The
 * wish progress skips those handlers and is packed into a record for the host.
 */
#include "orvanta/room/RoomRoutes.h"

#include "KChannelMsg.pb.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/app/host/HostRecord.h"
#include "orvanta/room/RoomMessageHandlers.h"

using namespace KChannelMsg;

namespace {

// A route to the handler of that name on the room's handlers installed now.
template <class Message>
CMessageRouter::Registration ToRoom(CMessageRouter& router, void (IRoomMessageHandlers::*method)(const Message&)) {
  // The lambda captures the member pointer and not the handlers object, so SetRoomMessageHandlers
  // takes effect on existing routes and no stale object is called.
  return router.On<Message>([method](const Message& message) { (RoomMessageHandlers().*method)(message); });
}

// NotifyStartWishInfo (8359): the performer's wish progress goes to the host.
void OnNotifyStartWishInfo(const NotifyStartWishInfo& wish) {
  HostRecordWriter record(kHostWishProgress);
  // Field order and widths are the record's layout: a current value of 3, a maximum of 10 and
  // burst set give 3 and 10 as 32-bit values, then a byte 1.
  record.U32(wish.curstart()).U32(wish.maxstart()).U8(wish.burst() ? 1 : 0);
  SendToHost(record.data(), record.size());
}

}  // namespace

// NotifySingerReward (8360) and the hidden-state reply (8266) come to nobody.
void RegisterRoomRoutes(CMessageRouter& router, RouteSet& routes) {
  using H = IRoomMessageHandlers;
  // The message type is deduced from the handler's parameter, so a handler name must not be
  // overloaded in the interface.
  routes.push_back(ToRoom(router, &H::OnReturnEnter));
  routes.push_back(ToRoom(router, &H::OnNotifyEnter));
  routes.push_back(ToRoom(router, &H::OnNotifyMemberInfo));
  routes.push_back(ToRoom(router, &H::OnReturnPublicChat));
  routes.push_back(ToRoom(router, &H::OnNotifyPublicChat));
  routes.push_back(ToRoom(router, &H::OnNotifyUserPerform));
  routes.push_back(ToRoom(router, &H::OnNotifyUserUnPerform));
  routes.push_back(ToRoom(router, &H::OnNotifyPresentItem));
  routes.push_back(ToRoom(router, &H::OnReturnPresentItemInfoList));
  routes.push_back(ToRoom(router, &H::OnNotifyUpdateWealthInfo));
  routes.push_back(ToRoom(router, &H::OnNotifySingerFollowChange));
  routes.push_back(ToRoom(router, &H::OnNotifyKickUserWithTime));
  routes.push_back(ToRoom(router, &H::OnReturnPerformerCherishSeat));
  routes.push_back(ToRoom(router, &H::OnNotifyPerformerRichRednecks));
  routes.push_back(ToRoom(router, &H::OnNotifyRefreshRichRednecksRank));
  routes.push_back(ToRoom(router, &H::OnNotifyRefreshRichRedneckPoint));
  routes.push_back(ToRoom(router, &H::OnNotifyDailyRichRednecks));
  routes.push_back(ToRoom(router, &H::OnNotifyRefreshDailyRichRednecksRank));
  routes.push_back(ToRoom(router, &H::OnNotifyRefreshDailyRichRednecksPoint));
  routes.push_back(ToRoom(router, &H::OnReturnNotifyCherishSeatChange));
  routes.push_back(ToRoom(router, &H::OnReturnNotifyGuardState));
  routes.push_back(ToRoom(router, &H::OnNotifySingerWinsActivity));
  routes.push_back(ToRoom(router, &H::OnNotifySingerAccomplish));
  routes.push_back(ToRoom(router, &H::OnNotifyUserMountInfo));
  routes.push_back(ToRoom(router, &H::OnNotifyVideoMsgCommon));
  routes.push_back(ToRoom(router, &H::OnNotifyChannelRobInfo));
  // Goes straight to the free function, so it works the same whether or not the room has installed
  // handlers.
  routes.push_back(router.On<NotifyStartWishInfo>(&OnNotifyStartWishInfo));
}
