// The room's live-stream road as the program runs it, to be measured beside other players by
// bench/video_bench.sh: a real room window on the X display (Xvfb), a perform notice, a failed
// address reply, so the stream is the fallback rtmp://<host:port>/mobile/<id>, and the message loop
// with the main frame's 20 ms software-timer tick, for the given seconds. Prints the time from the notice to
// the first picture shown and the pictures shown. Usage: bench_video <host:port> <seconds>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "KChannelMsg.pb.h"
#include "common/CommonLog.h"
#include "common/SkinContext.h"
#include "common/SkinStartup.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/ProgramContext.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/web/ObserverManage.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "platform/display/display.h"
#include "testing/app_fixture.h"

namespace {

constexpr uint32_t kPerformer = 20001;
constexpr uint64_t kChannel = 8001;

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message != WM_QUIT) DispatchMessageW(&msg);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s <host:port> <seconds>\n", argv[0]);
    return 2;
  }
  const double seconds = atof(argv[2]);
  if (platform::display::Start() != platform::display::Mode::kX11) {
    fprintf(stderr, "bench_video: no X display\n");
    return 1;
  }
  orvanta_test::ShellSingletons shell;
  CObserverManage observers;
  orvanta_test::FakeHost host;
  CProgramContext context;
  CMainCharacter me;
  CVideoChannelInfo channel;
  CClientNetService net;
  CSKLRes* skin = SKLGetSKLFacade()->OpenSkinW(u"skin\\Orvanta.skl", u"skin\\Orvanta.skn", 0, 0, 0);
  if (!skin) {
    fprintf(stderr, "bench_video: run it in the program folder (no skin)\n");
    return 1;
  }
  SetCommonLog(&WriteLog);
  SkinContext& c = GetSkinContext();
  c.skin = skin;
  c.program = SkinProgram::kOrvanta;
  context.SetHostWindow(host.hwnd());
  context.m_pSkin = skin;
  RegisterProgramWndClass(u"OrvantaWnd", nullptr, nullptr, &CommonLog);
  me.m_dwUserId = 10001;
  channel.m_nChannelId = kChannel;
  // No web service: the address request fails at once and the fallback names the served stream.
  snprintf(shell.settings.BaseUrl, sizeof shell.settings.BaseUrl, "http://127.0.0.1:9/");
  snprintf(shell.settings.FallbackMediaHost, sizeof shell.settings.FallbackMediaHost, "%s", argv[1]);
  if (CreateVideoRoomMainWnd() != 1 || !GetLiveRoomWindow()) {
    fprintf(stderr, "bench_video: no room window\n");
    return 1;
  }
  CVideoRoomMainWnd* room = GetLiveRoomWindow();
  Pump();

  using Clock = std::chrono::steady_clock;
  KChannelMsg::NotifyUserPerformKChannel perform;
  perform.set_userid(kPerformer);
  perform.set_channelid(kChannel);
  const Clock::time_point notice = Clock::now();
  room->OnNotifyUserPerform(perform);
  // Without the program's main frame no web reply reaches the UI thread: the failed address
  // request's reply is handed over here, as the frame would, and the fallback names the stream.
  room->m_videoShow.GetPlayer().OnStreamUrlReply(false, std::string(), static_cast<int>(kPerformer));
  double firstPictureMs = -1;
  const Clock::time_point end =
      notice + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  Clock::time_point tick = notice;
  while (Clock::now() < end) {
    Pump();
    if (CTimerManager* timers = CTimerManager::GetInstance()) timers->OnTick();
    if (firstPictureMs < 0 && room->m_videoShow.PicturesShown() > 0)
      firstPictureMs = std::chrono::duration<double, std::milli>(Clock::now() - notice).count();
    tick += std::chrono::milliseconds(20);
    std::this_thread::sleep_until(tick);
  }
  printf("first_picture_ms %.0f\npictures %llu\n", firstPictureMs,
         static_cast<unsigned long long>(room->m_videoShow.PicturesShown()));
  fflush(stdout);
  room->CWnd::DestroyWindow();
  Pump();
  SetCommonLog(nullptr);
  return firstPictureMs < 0 ? 1 : 0;
}
