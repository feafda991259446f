// C run-time conversions with the sizes of the Windows run-time: int and long are 32 bits, and
// out-of-range values saturate instead of wrapping.
#pragma once

#include <cstdint>

namespace platform {
int32_t Atoi32(const char* s);                  // atoi and atol
uint32_t Strtoul32(const char* s, char** end, int base);
}  // namespace platform

// A console for "-log": standard output already reaches the terminal here.
inline int AllocConsole() { return 1; }
