// Finding a top-level window by class name and title.
#pragma once

#include "platform/win/types.h"

// The first top-level window of this process, from the top of the z-order down, whose class and
// title match; a null class or title matches any. Windows of other processes are not searched.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
