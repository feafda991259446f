// The red-packet messages (8293 to 8306) as their routes hand them over: each goes to the red-packet
// window it belongs to, made when needed, and some write lines into the public chat.
#pragma once

#include "orvanta/Net/MessageRouter.h"

void RegisterRedPacketRoutes(CMessageRouter& router, RouteSet& routes);
