/*
 * Connects channel message types to their handlers and appends each registration to the caller's
 * route set. One group goes through a small template to methods of the gift layer's handlers, the
 * horn and the gift broadcast go straight to free functions, and the red-packet messages are added
 * last by a function of their own.
 */
#include "orvanta/gifts/GiftRoutes.h"

#include "KChannelMsg.pb.h"
#include "orvanta/gifts/BannerNotices.h"
#include "orvanta/gifts/GiftMessageHandlers.h"
#include "orvanta/gifts/RedPacketRoutes.h"

using namespace KChannelMsg;

namespace {

// A route to the handler of that name on the gift layer's handlers installed now.
template <class Message>
CMessageRouter::Registration ToGifts(CMessageRouter& router, void (IGiftMessageHandlers::*method)(const Message&)) {
  // The lambda captures only the method pointer, so handlers installed after registration receive
  // the next message without registering again.
  return router.On<Message>([method](const Message& message) { (GiftMessageHandlers().*method)(message); });
}

}  // namespace

void RegisterGiftRoutes(CMessageRouter& router, RouteSet& routes) {
  using H = IGiftMessageHandlers;
  routes.push_back(ToGifts(router, &H::OnReturnPresentItem));
  routes.push_back(ToGifts(router, &H::OnNotifyFreePresentItem));
  routes.push_back(ToGifts(router, &H::OnNotifyUserSunInfo));
  routes.push_back(ToGifts(router, &H::OnNotifySingerGameTicket));
  routes.push_back(ToGifts(router, &H::OnNotifySingerTaskInfo));
  routes.push_back(ToGifts(router, &H::OnNotifySingerFuLinMenInfo));
  routes.push_back(ToGifts(router, &H::OnNotifyFuLinMenStatusInfo));
  routes.push_back(ToGifts(router, &H::OnRtnRobFuLinMen));
  routes.push_back(router.On<NotifyHornToChannel>(&OnNotifyHorn));
  routes.push_back(router.On<BroadcastPresentItem>(&OnBroadcastPresentItem));
  RegisterRedPacketRoutes(router, routes);
}
