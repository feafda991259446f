/*
 * Holds the current room services and room window; a do-nothing default spares callers a null
 * check.
 */
#include "orvanta/app/core/RoomServices.h"

namespace {
IRoomServices g_none;
IRoomServices* g_services = &g_none;
CWnd* g_room = nullptr;
}  // namespace

IRoomServices& RoomServices() { return *g_services; }
void SetRoomServices(IRoomServices* services) { g_services = services ? services : &g_none; }

// A room object without a window handle counts as no room.
CWnd* LiveRoomWindow() { return g_room && g_room->m_hWnd ? g_room : nullptr; }
void SetLiveRoomWindow(CWnd* room) { g_room = room; }
