// The channel dispatcher: every received payload goes to the route of its message, on the UI
// thread, and only while the room window exists with its window. The room, the gifts and the
// dispatcher itself register their routes on the service's router while they exist.
#pragma once

#include "orvanta/Net/MessageRouter.h"

// Hands one payload to its route; nothing while the room window is missing or has no window.
void DispatchNetMessage(const char* data, int len);

// The routes the dispatcher answers itself: the media login reply and the leave notice.
void RegisterDispatcherRoutes(CMessageRouter& router, RouteSet& routes);
