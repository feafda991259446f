/*
 * Keeps one down flag for each virtual key from 0 to 255, written by the display's input and
 * readable from any thread; codes outside that range are dropped or read as up.
 */
#include "platform/display/key_state.h"

#include <array>
#include <atomic>

namespace {
std::array<std::atomic<bool>, 256> g_down{};
}

namespace platform::display {
void NoteKeyState(UINT virtualKey, bool down) {
  if (virtualKey < g_down.size()) g_down[virtualKey].store(down, std::memory_order_relaxed);
}
}  // namespace platform::display

int16_t GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey >= static_cast<int>(g_down.size())) return 0;
  // 0x8000 is negative as int16_t, so callers can test for a result below zero.
  return g_down[static_cast<size_t>(virtualKey)].load(std::memory_order_relaxed) ? static_cast<int16_t>(0x8000) : 0;
}
