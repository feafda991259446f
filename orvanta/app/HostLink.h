// The link to the host client: records out with SendToHost, records in through OnHostRecord.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

inline constexpr uint32_t kHostSendTimeoutMs = 5000;

// The one way a record leaves the program. Quits the program when the host window is gone.
bool SendToHost(const void* record, int length);

// A host record (dwData 700) received by the main frame, on the UI thread.
void OnHostRecord(const uint8_t* data, uint32_t size);
