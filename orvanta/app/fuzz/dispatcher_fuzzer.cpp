// The dispatcher fed arbitrary envelopes: payloads whose first field names a message the channel
// routes (or any id), raw bytes, and framed bytes, queued as the receive thread queues them and
// drained as the UI thread drains them, into the room's, the gifts' and the dispatcher's own routes
// with recording handlers behind them. A probe route comes and goes between payloads, and its
// handler drains again or drops its own route, as a handler's modal loop or its owner's end would.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "KChannelMsg.pb.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/Net/FrameAllocator.h"
#include "orvanta/Net/MessageRouter.h"
#include "orvanta/Net/tests/net_test_peer.h"
#include "orvanta/Net/tests/recording_handlers.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/fuzz/fuzz_support.h"
#include "testing/app_fixture.h"
#include "testing/recording_room.h"

namespace {

// Fatal errors are logged only: the run goes on.
class QuietNetService : public CClientNetService {
 public:
  void ShowErrorAndQuit(const CString&) override {}
};

struct Channel {
  Channel() {
    FrameAllocator::init();
    me.m_dwUserId = 123456;
    channel.m_nChannelId = 0x100000042ull;
    SetRoomMessageHandlers(&roomHandlers);
    SetGiftMessageHandlers(&giftHandlers);
    SetRoomServices(&chatNotices);
    routed = orvanta_fuzz::RoutedIds(service.GetRouter());
  }
  orvanta_test::ShellSingletons singletons;
  CMainCharacter me;
  CVideoChannelInfo channel;
  QuietNetService service;
  std::optional<orvanta_test::RoomWindow> room{std::in_place};  // holds the channel's routes
  net_test::HandlerCalls calls;
  net_test::RecordingRoomHandlers roomHandlers{&calls};
  net_test::RecordingGiftHandlers giftHandlers{&calls};
  net_test::RecordingChatNotices chatNotices{&calls};
  std::vector<int> routed;
  std::optional<CMessageRouter::Registration> probe;
  int probeAction = 0;
  int depth = 0;
};

Channel* g_channel = nullptr;

void OnProbe(const KChannelMsg::NotifyEnterKChannel&) {
  Channel& c = *g_channel;
  if (c.probeAction == 1 && c.depth < 3) {
    ++c.depth;
    CNetTestPeer::DrainAll();
    --c.depth;
  } else if (c.probeAction == 2) {
    c.probe.reset();  // the owner goes while its handler runs
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Channel* channel = g_channel = new Channel;  // lives for the whole run
  Channel& c = *channel;
  FuzzedDataProvider in(data, size);
  CClientNetService& service = c.service;
  bool probed = false;
  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
      case 0: {  // a routed message: its id first, then any fields
        const uint64_t id =
            c.routed.empty() || in.ConsumeIntegralInRange<int>(0, 7) == 0
                ? in.ConsumeIntegral<uint64_t>()
                : static_cast<uint64_t>(c.routed[in.ConsumeIntegralInRange<size_t>(0, c.routed.size() - 1)]);
        std::string payload = "\x08" + orvanta_fuzz::Varint(id);
        payload += in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 400));
        CNetTestPeer::Push(service, payload.data(), static_cast<uint32_t>(payload.size()));
        break;
      }
      case 1: {  // any bytes
        const std::string payload = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 400));
        CNetTestPeer::Push(service, payload.data(), static_cast<uint32_t>(payload.size()));
        break;
      }
      case 2: {  // bytes as the socket hands them over
        const std::string chunk = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 400));
        if (CNetTestPeer::Feed(service, chunk.data(), static_cast<int>(chunk.size())) != 0)
          service.Disconnect();
        break;
      }
      case 3: CNetTestPeer::DrainAll(); break;
      case 4:  // the probe route comes (replacing the room's own for its message) or goes
        if (c.probe) {
          c.probe.reset();
        } else {
          c.probe.emplace(service.GetRouter().On<KChannelMsg::NotifyEnterKChannel>(&OnProbe));
          probed = true;
        }
        c.probeAction = in.ConsumeIntegralInRange<int>(0, 2);
        break;
      default: orvanta_test::DrainMessages(); break;
    }
  }
  CNetTestPeer::DrainAll();
  service.Disconnect();
  c.probe.reset();
  // The room's route of the probe's message comes back with a fresh set of routes.
  if (probed) {
    c.room.reset();
    c.room.emplace();
  }
  c.calls.clear();
  orvanta_test::DrainMessages();
  return 0;
}
