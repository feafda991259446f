/*
 * Registers the dispatcher's, gift and room routes on one router, gathering them in a single
 * RouteSet.
 */
#include "orvanta/room/ChannelRoutes.h"

#include "orvanta/Net/NetDispatch.h"
#include "orvanta/gifts/GiftRoutes.h"
#include "orvanta/room/RoomRoutes.h"

CChannelRoutes::CChannelRoutes(CMessageRouter& router) {
  RegisterDispatcherRoutes(router, m_routes);
  RegisterGiftRoutes(router, m_routes);
  RegisterRoomRoutes(router, m_routes);
}
