/*
 * Holds the pointer to the room handlers in force, which starts at a defaults object so that a
 * lookup yields a valid reference even with no room, and supplies the default kick handling.
 */
#include "orvanta/room/RoomMessageHandlers.h"

#include "common/SysMsgBox.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/RoomServices.h"
#include "platform/win/win32.h"

namespace {
IRoomMessageHandlers g_defaults;
IRoomMessageHandlers* g_handlers = &g_defaults;
}  // namespace

IRoomMessageHandlers& RoomMessageHandlers() {
  return *g_handlers;
}
void SetRoomMessageHandlers(IRoomMessageHandlers* handlers) {
  g_handlers = handlers ? handlers : &g_defaults;
}

void IRoomMessageHandlers::OnNotifyKickUserWithTime(const KChannelMsg::NotifyKickUserWithTimeKChannel& notice) {
  const CMainCharacter* me = CMainCharacter::GetInstance();
  // The notice names its target: a kick of another user, or one with no own character, ends
  // nothing here.
  if (!me || notice.useridlimit() != me->m_dwUserId) return;
  WriteLog("[OnNotifyKickUserWithTime] 被管理员踢出频道，退出\n");
  CWnd* room = LiveRoomWindow();
  if (room) room->ShowWindow(SW_HIDE);
  ShowSysMsgBox(u"您已被管理员T出频道", room, 0, 4, u"Pemba提示");
  // Nothing here touches the room window after the box: a nested drain may have closed it.
  PostQuitMessage(0);
}
