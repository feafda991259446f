// The channel's banner notices: the horn (a text banner with a channel or game link, or a
// hairy-crab coupon) and the gift broadcast.
#pragma once

#include "KChannelMsg.pb.h"

// NotifyHornToChannel (8261).
void OnNotifyHorn(const KChannelMsg::NotifyHornToChannel& horn);
// BroadcastPresentItem (8262): a gift banner; item 94 is told to the host first.
void OnBroadcastPresentItem(const KChannelMsg::BroadcastPresentItem& gift);
