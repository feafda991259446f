#include "orvanta/Net/ChannelRequests.h"

// The channel schema is not part of this build yet; nothing can be sent.
bool SendRequestLeaveKChannel(uint32_t, uint64_t) { return false; }
