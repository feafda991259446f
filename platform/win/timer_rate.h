// A time-lapse switch for demos and tests: the environment variable ORVANTA_TIMER_RATE (1 to 100)
// divides every window and thread timer interval of the process, down to a 10 ms floor. Send
// time-outs and the clock itself are untouched.
#pragma once

#include "platform/win/types.h"

namespace platform {

inline constexpr char kTimerRateVariable[] = "ORVANTA_TIMER_RATE";

// The divisor read once from the environment; 1 when unset or out of range.
int TimerRate();
// `ms` divided by the rate, never below 10 ms unless it was below that already.
UINT ScaleTimerInterval(UINT ms);
// Parses a rate as the switch does: 1 to 100, else 1.
int ParseTimerRate(const char* text);

}  // namespace platform
