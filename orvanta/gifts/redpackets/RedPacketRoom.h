// What the red-packet windows reach of the room window: its place on the screen and the public
// chat panel's controls.
#pragma once

#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

// Moves `popup`, keeping its size, to the room window's top left + (dx, dy) on the screen, without
// z-order change or activation; false when the room or the pop-up has no window.
bool PlaceBesideRoom(CWnd* popup, int dx, int dy);
// Centres `popup` over the room window; false without either window.
bool CentreOverRoom(CWnd* popup);
// A control of the room's public chat panel ("UIForm_PublicChat") by type and caption; null without
// the room or the control.
CSkinObjResBaseCom* FindRoomChatControl(int type, const WCHAR* caption);
