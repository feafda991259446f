// The real room window on the Orvanta skin, headless, as a hostile server and host could drive it:
// every input makes the room anew and plays a run of steps on it. A step is a channel message the
// room routes (its id first, then any fields), raw payload bytes, a host record or forwarded host
// packet, or a step of the held clock with the shell's software timers served as the main frame
// serves them. What the room sends to the server is kept, not written.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "orvanta/Net/ClientNetService.h"
#include "orvanta/Net/FrameAllocator.h"
#include "orvanta/Net/tests/net_test_peer.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/ProgramContext.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/fuzz/fuzz_support.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "platform/display/display.h"
#include "platform/skin/skyloom.h"
#include "platform/win/clock.h"
#include "testing/app_fixture.h"
#include "testing/room_fixture.h"

namespace {

// Keeps what the room sends; fatal errors are logged only, so the run goes on.
class KeepingNetService : public CClientNetService {
 public:
  bool Send(const void*, uint32_t) override { return true; }
  void ShowErrorAndQuit(const CString&) override {}
};

struct Shell {
  Shell() {
    platform::display::StartHeadless();
    skin = SKLGetSKLFacade()->OpenSkinW(u"skin\\Orvanta.skl", u"skin\\Orvanta.skn", 0, 0, 0);
    if (!skin) {
      fprintf(stderr, "run from the program folder (build-fuzz/bin): the skin is missing\n");
      abort();
    }
    FrameAllocator::init();
    orvanta_test::UseOrvantaSkin(skin, context, host.hwnd());
    me.m_dwUserId = 10001;
    channel.m_nChannelId = 3000000000ull;
  }
  CSKLRes* skin = nullptr;
  platform::ScopedClockHoldForTesting hold;
  orvanta_test::ShellSingletons singletons;
  orvanta_test::FakeHost host;
  CProgramContext context;
  CMainCharacter me;
  CVideoChannelInfo channel;
  KeepingNetService net;
  std::vector<int> routed;  // the message ids the room and its parts route
};

void Deliver(Shell& shell, const std::string& payload) {
  CNetTestPeer::Push(shell.net, payload.data(), static_cast<uint32_t>(payload.size()));
  CNetTestPeer::DrainAll();
  orvanta_test::DrainMessages();
}

// One of the main frame's 20 ms ticks of the software timers.
void Tick(Shell& shell) {
  platform::AdvanceClockForTesting(20);
  shell.singletons.timers.OnTick();
  orvanta_test::DrainMessages();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Shell* shell = new Shell;  // lives for the whole run
  if (CreateVideoRoomMainWnd() != 1 || !GetLiveRoomWindow()) abort();
  CWnd* const room = GetLiveRoomWindow();
  orvanta_test::DrainMessages();
  if (shell->routed.empty()) shell->routed = orvanta_fuzz::RoutedIds(shell->net.GetRouter());
  FuzzedDataProvider in(data, size);
  while (in.remaining_bytes() > 0 && GetLiveRoomWindow() == room) {
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
      case 0:
      case 1: {  // a routed message: its id, then any fields
        const int id = shell->routed[in.ConsumeIntegralInRange<size_t>(0, shell->routed.size() - 1)];
        Deliver(*shell, "\x08" + orvanta_fuzz::Varint(static_cast<uint32_t>(id)) +
                            in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 600)));
        break;
      }
      case 2:  // any payload
        Deliver(*shell, in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 600)));
        break;
      case 3: {  // a host record, or a forwarded host packet
        const bool forwarded = in.ConsumeBool();
        const std::string record = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 600));
        const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
        if (forwarded)
          RouteHostPacket(bytes, static_cast<uint32_t>(record.size()));
        else
          OnHostRecord(bytes, static_cast<uint32_t>(record.size()));
        orvanta_test::DrainMessages();
        break;
      }
      default: {  // time goes by in the main frame's 20 ms ticks
        const uint32_t ticks = in.ConsumeIntegralInRange<uint32_t>(1, 200);
        for (uint32_t t = 0; t < ticks; ++t) Tick(*shell);
        break;
      }
    }
  }
  if (GetLiveRoomWindow()) GetLiveRoomWindow()->CWnd::DestroyWindow();
  orvanta_test::DrainMessages();
  // The main frame's timer goes on ticking until the program's quit is handled.
  for (int tick = 0; tick < 3; ++tick) Tick(*shell);
  shell->host.records.clear();
  return 0;
}
