#include "orvanta/room/RoomServices.h"

namespace {
IRoomServices g_none;
IRoomServices* g_services = &g_none;
}  // namespace

IRoomServices& RoomServices() { return *g_services; }
void SetRoomServices(IRoomServices* services) { g_services = services ? services : &g_none; }
