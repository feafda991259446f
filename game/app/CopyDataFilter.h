// Letting the host's WM_COPYDATA through to the race window.
#pragma once

#include "platform/win/types.h"

// 1 when the window's own filter lets WM_COPYDATA in, 2 for the process-wide one, 0 for neither.
// Here every window takes WM_COPYDATA from a process of the same user (the platform copies the
// record over and checks the peer), which is the per-window answer.
int AllowCopyDataMessage(HWND hwnd);
