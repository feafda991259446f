#include "orvanta/room/VideoRoomMainWnd.h"

#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/RoomServices.h"

CVideoRoomMainWnd* g_pVideoRoomMainWnd = nullptr;

int CVideoRoomMainWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  SetLiveRoomWindow(this);
  if (CClientNetService* net = CClientNetService::GetInstance())
    m_routes = std::make_unique<CChannelRoutes>(net->GetRouter());
  return 0;
}

void CVideoRoomMainWnd::OnDestroy() {
  m_routes.reset();
  if (LiveRoomWindow() == this) SetLiveRoomWindow(nullptr);
  CWnd::OnDestroy();
}

int CreateVideoRoomMainWnd() {
  if (!GetLiveRoomWindow()) WriteLog("[CreateVideoRoomMainWnd] 本版本没有房间窗口\n");
  return GetLiveRoomWindow() ? 1 : 0;
}

CVideoRoomMainWnd* GetLiveRoomWindow() {
  return g_pVideoRoomMainWnd && g_pVideoRoomMainWnd->m_hWnd ? g_pVideoRoomMainWnd : nullptr;
}
