// Every route of the channel while the room window exists: the dispatcher's own, the gifts' and the
// room's. The room window holds one from its creation to its destruction, so nothing is routed to a
// room that is gone.
#pragma once

#include "orvanta/Net/MessageRouter.h"

class CChannelRoutes {
 public:
  explicit CChannelRoutes(CMessageRouter& router);
  CChannelRoutes(const CChannelRoutes&) = delete;
  CChannelRoutes& operator=(const CChannelRoutes&) = delete;

 private:
  RouteSet m_routes;
};
