// The gift request RequestPresentItemKChannel (8212) to the performer on the air.
#pragma once

#include <cstdint>

#include "KChannelMsg.pb.h"

// The request for the current performer, the own user and the current channel; idx stays unset.
KChannelMsg::RequestPresentItemKChannel MakePresentRequest(uint32_t itemId, uint32_t count,
                                                           KChannelMsg::PAY_MODE_KCHANNEL_CODE payway);
// Sends the request; the result is not used, since the answer (8213) tells what happened.
void SendPresentRequest(uint32_t itemId, uint32_t count, KChannelMsg::PAY_MODE_KCHANNEL_CODE payway);
