/*
 * Hands each received payload to the service's router while a live room window exists, and adds
 * two routes to that router. The leave route hides the room, shows a notice and then asks the
 * message loop to end.
 */
#include "orvanta/Net/NetDispatch.h"

#include "KChannelMediaMsg.pb.h"
#include "KChannelMsg.pb.h"
#include "common/SysMsgBox.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/core/LogFile.h"
#include "platform/win/win32.h"

namespace {

// NotifyLeaveKChannel (8258): the account entered the channel somewhere else.
void OnNotifyLeave(const KChannelMsg::NotifyLeaveKChannel&) {
  if (CWnd* room = LiveRoomWindow()) room->ShowWindow(SW_HIDE);  // CPembaBaseWnd::CloseOrHide(false)
  ShowSysMsgBox(u"您的账号在其他地方进入频道，当前已退出频道", CWnd::FromHandle(GetDesktopWindow()), 0, 4,
                u"Pemba提示", true);
  PostQuitMessage(0);
}

}  // namespace

void DispatchNetMessage(const char* data, int len) {
  // Tested for each payload, so one drained after the room has gone is dropped.
  if (!LiveRoomWindow()) return;
  if (CClientNetService* service = CClientNetService::GetInstance()) service->GetRouter().Dispatch(data, len);
}

void RegisterDispatcherRoutes(CMessageRouter& router, RouteSet& routes) {
  // Both registrations go into the caller's `routes`.
  routes.push_back(router.On<KChannelMediaMsg::ReturnLoginKMedia>(&OnReturnLoginMedia));
  routes.push_back(router.On<KChannelMsg::NotifyLeaveKChannel>(&OnNotifyLeave));
}
