#include "orvanta/room/VideoRoomMainWnd.h"

#include "orvanta/app/LogFile.h"

CVideoRoomMainWnd* g_pVideoRoomMainWnd = nullptr;

int CreateVideoRoomMainWnd() {
  WriteLog("[CreateVideoRoomMainWnd] the room window is not available in this build\n");
  return g_pVideoRoomMainWnd && g_pVideoRoomMainWnd->m_hWnd ? 1 : 0;
}

CVideoRoomMainWnd* GetLiveRoomWindow() {
  return g_pVideoRoomMainWnd && g_pVideoRoomMainWnd->m_hWnd ? g_pVideoRoomMainWnd : nullptr;
}
