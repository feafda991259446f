// The room window. (Until the room lands, creating it makes no window.)
#pragma once

#include <memory>

#include "orvanta/room/ChannelRoutes.h"
#include "platform/mfc/afx.h"

class CVideoRoomMainWnd : public CWnd {
 public:
  // With its window the room publishes itself to the layers below and takes the channel's routes;
  // without it they go again.
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;

 private:
  std::unique_ptr<CChannelRoutes> m_routes;
};

extern CVideoRoomMainWnd* g_pVideoRoomMainWnd;

// Creates the single room window or shows the existing one. Returns 1 when a room window exists
// afterwards.
int CreateVideoRoomMainWnd();

// The room window when it exists with its window, else null.
CVideoRoomMainWnd* GetLiveRoomWindow();
