/*
 * Places pop-ups relative to the room window in screen coordinates and finds controls inside its
 * chat panel. The room window is looked up anew on each call, and a pop-up stays where it is when
 * either window is missing.
 */
#include "orvanta/gifts/redpackets/RedPacketRoom.h"

#include "common/PembaBaseWnd.h"
#include "orvanta/app/core/RoomServices.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace {

bool RoomAndPopupRects(CWnd* popup, RECT* room, RECT* own) {
  CWnd* live = LiveRoomWindow();
  if (!live || !live->GetSafeHwnd() || !popup || !popup->GetSafeHwnd()) return false;
  live->GetWindowRect(room);
  popup->GetWindowRect(own);
  return true;
}

}  // namespace

bool PlaceBesideRoom(CWnd* popup, int dx, int dy) {
  RECT room{}, own{};
  if (!RoomAndPopupRects(popup, &room, &own)) return false;
  ::SetWindowPos(popup->GetSafeHwnd(), nullptr, room.left + dx, room.top + dy, own.right - own.left,
                 own.bottom - own.top, SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

bool CentreOverRoom(CWnd* popup) {
  RECT room{}, own{};
  if (!RoomAndPopupRects(popup, &room, &own)) return false;
  // A pop-up wider than the room gets a negative offset and sticks out evenly: 1000 over a room of
  // 800 starts 100 left of it.
  const LONG w = own.right - own.left, h = own.bottom - own.top;
  ::SetWindowPos(popup->GetSafeHwnd(), nullptr, room.left + (room.right - room.left - w) / 2,
                 room.top + (room.bottom - room.top - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

CSkinObjResBaseCom* FindRoomChatControl(int type, const WCHAR* caption) {
  // The cast gives null both for no room and for a window of another class.
  auto* room = dynamic_cast<CPembaBaseWnd*>(LiveRoomWindow());
  if (!room || !room->m_pFgForm) return nullptr;
  CSkinObjResBaseCom* chat = room->m_pFgForm->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_PublicChat", 0);
  return chat ? chat->GetObjectByCaption(type, caption, 0) : nullptr;
}
