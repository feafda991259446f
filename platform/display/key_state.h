// GetKeyState: whether a key is down, as of the last key event the display read (Win32 reports it as
// of the message being handled; keys reach us in order, so the two agree for a key chord).
#pragma once

#include <cstdint>

#include "platform/win/types.h"

// High bit set while the key is down.
int16_t GetKeyState(int virtualKey);

namespace platform::display {
// The display's input tells what it read.
void NoteKeyState(UINT virtualKey, bool down);
}  // namespace platform::display
