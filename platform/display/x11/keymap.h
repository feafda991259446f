// X key symbols to Windows virtual-key codes, and to the characters keys type when no input
// method is at hand.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

namespace platform::display::x11 {

// 0 for keys without a virtual-key code.
UINT VirtualKeyOf(unsigned long keysym);
// The Unicode character of a key symbol; 0 for keys that type none.
uint32_t CharacterOf(unsigned long keysym);

}  // namespace platform::display::x11
