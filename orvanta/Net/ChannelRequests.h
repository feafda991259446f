// Requests the application object sends on the channel connection.
#pragma once

#include <cstdint>

// RequestLeaveKChannel (8198) with the user and the channel; the send's result.
bool SendRequestLeaveKChannel(uint32_t userId, uint64_t channelId);
