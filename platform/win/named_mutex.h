// Named mutexes as a single-instance guard between processes of one user. A name exists while
// some process holds a handle to it; the system frees it when that process ends, however it ends.
#pragma once

#include "platform/win/types.h"

// The handle of the named mutex; GetLastError() is ERROR_ALREADY_EXISTS when a handle to that
// name was open already (in this process or another one of the user), else 0. Null (with the
// error set) for an empty name or an unusable runtime folder. `initialOwner` is accepted as given:
// a handle is held until the process ends.
HANDLE CreateMutexW(void* security, BOOL initialOwner, LPCWSTR name);
