#include "orvanta/room/VideoRoomMainWnd.h"

#include "orvanta/app/LogFile.h"

CVideoRoomMainWnd* g_pVideoRoomMainWnd = nullptr;

int CreateVideoRoomMainWnd() {
  WriteLog("[CreateVideoRoomMainWnd] 本版本没有房间窗口\n");
  return g_pVideoRoomMainWnd && g_pVideoRoomMainWnd->m_hWnd ? 1 : 0;
}

CVideoRoomMainWnd* GetLiveRoomWindow() {
  return g_pVideoRoomMainWnd && g_pVideoRoomMainWnd->m_hWnd ? g_pVideoRoomMainWnd : nullptr;
}
