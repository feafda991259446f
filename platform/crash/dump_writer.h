// Writes the dump file from the signal handler: open, write, pwrite and close only.
#pragma once

#include "platform/crash/crash_capture.h"

namespace platform::crash {

// Replaces the file at `nativePath` by the dump of `capture`; false when it cannot be created.
// The stack bytes are written straight from the faulting thread's memory.
bool WriteDumpFile(const char* nativePath, const CrashCapture& capture);

}  // namespace platform::crash
