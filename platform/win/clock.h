// Ticks and local time. All ticks come from one monotonic clock that tests may move forward.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

DWORD GetTickCount();
ULONGLONG GetTickCount64();
DWORD timeGetTime();
void Sleep(DWORD ms);

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
void GetLocalTime(SYSTEMTIME* st);

namespace platform {

// Milliseconds on the shared monotonic clock (test offset included).
uint64_t MonotonicMs();
// The same clock read cheaply, up to a scheduler tick behind (message times, as coarse as Windows'
// own).
uint64_t CoarseMonotonicMs();

// Moves every tick of this process forward; timers due by then fire on their threads.
void AdvanceClockForTesting(uint64_t ms);

// While one lives, the clock moves only by AdvanceClockForTesting, not with real time, so a test
// that steps timers by hand gets the same ticks however loaded the machine is. Only for tests that
// wait on nothing timed. Holds nest.
class ScopedClockHoldForTesting {
 public:
  ScopedClockHoldForTesting();
  ~ScopedClockHoldForTesting();
  ScopedClockHoldForTesting(const ScopedClockHoldForTesting&) = delete;
  ScopedClockHoldForTesting& operator=(const ScopedClockHoldForTesting&) = delete;
};

}  // namespace platform
