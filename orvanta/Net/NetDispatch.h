// The handlers that the channel dispatcher holds itself. DispatchNetMessage (ClientNetService.h)
// routes every payload by its id; these get the whole payload like every other handler.
#pragma once

// NotifyHornToChannel (8261): a text banner with a channel or game link, or a hairy-crab coupon.
void OnNotifyHorn(const char* data, int len);
// BroadcastPresentItem (8262): a gift banner; item 94 is told to the host first.
void OnBroadcastPresentItem(const char* data, int len);
// The red-packet messages (8293 to 8306).
void DispatchRedPacketMessage(const char* data, int len);
// The performer events 8307, 8359 and 8360.
void DispatchSingerEventMessage(const char* data, int len);
