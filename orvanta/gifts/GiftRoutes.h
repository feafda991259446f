// The channel messages the gift, effect and event windows own: their handlers (GiftMessageHandlers,
// looked up at each message), the banner notices and the red packets.
#pragma once

#include "orvanta/Net/MessageRouter.h"

void RegisterGiftRoutes(CMessageRouter& router, RouteSet& routes);
