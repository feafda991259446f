// The X11 display: every top-level window of our layer as an X window, X events as window
// messages, the clipboard and the cursor.
#pragma once

#include <memory>

#include "platform/display/backend.h"

namespace platform::display::x11 {

// Null when no X display can be opened. The calling thread's message loop serves the connection.
std::unique_ptr<Backend> OpenXBackend();

}  // namespace platform::display::x11
