// The room window. (Until the room lands, creating it makes no window.)
#pragma once

#include "platform/mfc/afx.h"

class CVideoRoomMainWnd : public CWnd {};

extern CVideoRoomMainWnd* g_pVideoRoomMainWnd;

// Creates the single room window or shows the existing one, then registers with the host.
// Returns 1 when a room window exists afterwards.
int CreateVideoRoomMainWnd();

// The room window when it exists with its window, else null.
CVideoRoomMainWnd* GetLiveRoomWindow();
