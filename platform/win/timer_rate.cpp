/*
 * Shortens timer intervals by a divisor parsed from the environment on first use and then kept.
 */
#include "platform/win/timer_rate.h"

#include <cstdlib>

namespace platform {

int ParseTimerRate(const char* text) {
  if (!text || !*text) return 1;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // strtol saturates on overflow, so huge numbers fail the range test too.
  if (*end != '\0' || value < 1 || value > 100) return 1;
  return static_cast<int>(value);
}

int TimerRate() {
  static const int rate = ParseTimerRate(std::getenv(kTimerRateVariable));
  return rate;
}

UINT ScaleTimerInterval(UINT ms) {
  const int rate = TimerRate();
  if (rate <= 1 || ms <= 10) return ms;
  const UINT scaled = ms / static_cast<UINT>(rate);
  // At rate 20, 100 ms becomes 5, raised to 10.
  return scaled < 10 ? 10 : scaled;
}

}  // namespace platform
