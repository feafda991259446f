#include "orvanta/room/VideoRoomMainWnd.h"

#include "orvanta/app/HostLink.h"
#include "orvanta/app/LogFile.h"

CVideoRoomMainWnd* g_pVideoRoomMainWnd = nullptr;

int CreateVideoRoomMainWnd() {
  if (!GetLiveRoomWindow()) WriteLog("[CreateVideoRoomMainWnd] 本版本没有房间窗口\n");
  RegisterWithHost();
  return GetLiveRoomWindow() ? 1 : 0;
}

CVideoRoomMainWnd* GetLiveRoomWindow() {
  return g_pVideoRoomMainWnd && g_pVideoRoomMainWnd->m_hWnd ? g_pVideoRoomMainWnd : nullptr;
}
