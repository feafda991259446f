// The channel messages the room window and its panels own: their handlers (RoomMessageHandlers,
// looked up at each message) and the performer events.
#pragma once

#include "orvanta/Net/MessageRouter.h"

void RegisterRoomRoutes(CMessageRouter& router, RouteSet& routes);
