/*
 * Builds the live room in a fixed order: skin, shared skin context, window class, user and
 * channel, then the main window. A missing host, skin or window prints a reason and returns early,
 * leaving Ready() false. The destructor runs either way.
 */
#include "bench/bench_room.h"

#include <cstdio>

#include "common/CommonLog.h"
#include "common/SkinStartup.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "platform/win/module.h"
#include "platform/win/window.h"
#include "platform/win/wstr.h"

namespace bench {

void PumpMessages() {
  MSG msg;
  // WM_QUIT is taken off the queue but not dispatched, and the loop goes on.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message != WM_QUIT) DispatchMessageW(&msg);
}

BenchRoom::BenchRoom(const char* name, HWND host, uint32_t performer)
    : m_store(RcDbLocations{platform::NativePath(GetExeDir().str()), ""}) {
  if (!host) {
    std::fprintf(stderr, "%s: no host window\n", name);
    return;
  }
  m_skin = SKLGetSKLFacade()->OpenSkinW(u"skin\\Orvanta.skl", u"skin\\Orvanta.skn", 0, 0, 0);
  if (!m_skin) {
    std::fprintf(stderr, "%s: run it in the program folder (no skin)\n", name);
    return;
  }
  SetCommonLog(&WriteLog);
  SkinContext& c = GetSkinContext();
  c.skin = m_skin;
  c.program = SkinProgram::kOrvanta;
  m_context.SetHostWindow(host);
  m_context.m_pSkin = m_skin;
  RegisterProgramWndClass(u"OrvantaWnd", nullptr, nullptr, &CommonLog);
  m_me.m_dwUserId = 10001;
  m_channel.m_nChannelId = 8001;
  m_channel.m_performer.id = performer;
  if (CreateVideoRoomMainWnd() != 1 || !GetLiveRoomWindow() || !g_pVideoRoomMainWnd) {
    std::fprintf(stderr, "%s: no room window\n", name);
    return;
  }
  PumpMessages();
  m_ready = true;
}

BenchRoom::~BenchRoom() {
  // Members are destroyed after this body, so they still exist while the window closes and its
  // last messages run.
  if (GetLiveRoomWindow()) GetLiveRoomWindow()->CWnd::DestroyWindow();
  PumpMessages();
  SetCommonLog(nullptr);
}

}  // namespace bench
