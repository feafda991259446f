// The X11 display: every top-level window of our layer as an X window, X events as window
// messages, the clipboard and the cursor.
#pragma once

#include <memory>

#include "platform/display/backend.h"
#include "platform/display/display.h"

namespace platform::display::x11 {

// Null when no X display can be opened. The calling thread's message loop serves the connection.
// Its windows carry `names` as their WM_CLASS.
std::unique_ptr<Backend> OpenXBackend(const ProgramNames& names);

}  // namespace platform::display::x11
