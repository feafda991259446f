// Received channel frames through reassembly, the receive queue, the drain and the dispatcher to a
// typed route, against the raw recv() rate of the same bytes over loopback.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "KChannelMsg.pb.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/Net/tests/net_test_peer.h"
#include "orvanta/app/core/RoomServices.h"
#include "platform/mfc/afx.h"

namespace {

constexpr size_t kStreamBytes = 1 << 20;  // frames per round: as many as fit in 1 MiB
constexpr int kChunk = 8192;              // what one receive hands over

// A public chat line of `size` bytes as the server writes it: sender, channel, name and text.
std::string Payload(size_t size) {
  KChannelMsg::NotifyPublicChatKChannel m;
  m.set_msg(eNotifyPublicChatKChannel);
  m.set_userid(1234567);
  m.set_channelid(88880001);
  m.set_name("viewer_01");
  m.set_wealth_level(3);
  const size_t head = m.ByteSizeLong() + 3;  // the text's tag and a length of up to two bytes
  m.set_text(std::string(size > head ? size - head : 1, 'x'));
  std::string p = m.SerializeAsString();
  if (p.size() != size) m.set_text(std::string(m.text().size() + size - p.size(), 'x'));
  return m.SerializeAsString();
}

std::string Stream(size_t payloadSize, size_t* frames) {
  const std::string payload = Payload(payloadSize);
  std::string frame{static_cast<char>(payload.size()), static_cast<char>(payload.size() >> 8), 0, 0};
  frame += payload;
  std::string out;
  *frames = 0;
  while (out.size() + frame.size() <= kStreamBytes) {
    out += frame;
    ++*frames;
  }
  return out;
}

class BenchFrame : public CFrameWnd {};

void BM_ReassembleQueueDrain(benchmark::State& state) {
  FrameAllocator::init();
  CWinApp app;
  auto* frame = new BenchFrame;  // a frame deletes itself when its window is destroyed
  frame->LoadFrame(0, WS_OVERLAPPED);
  app.m_pMainWnd = frame;
  CClientNetService service;
  service.SetNotifyWindow(frame->GetSafeHwnd());  // as a connect would, so each read posts as it does live
  // Through the real dispatcher: the room window exists and owns the message's route.
  auto* room = new BenchFrame;
  room->LoadFrame(0, WS_OVERLAPPED);
  SetLiveRoomWindow(room);
  size_t handled = 0;
  const auto route =
      service.GetRouter().On<KChannelMsg::NotifyPublicChatKChannel>([&](const auto&) { ++handled; });
  size_t frames = 0;
  const std::string stream = Stream(static_cast<size_t>(state.range(0)), &frames);
  MSG msg;
  for (auto _ : state) {
    for (size_t at = 0; at < stream.size(); at += kChunk)
      CNetTestPeer::Feed(service, stream.data() + at,
                         static_cast<int>(std::min<size_t>(kChunk, stream.size() - at)));
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    CNetTestPeer::DrainAll();
  }
  if (handled != frames * static_cast<size_t>(state.iterations())) state.SkipWithError("frames were lost");
  state.SetItemsProcessed(static_cast<int64_t>(handled));
  state.SetBytesProcessed(static_cast<int64_t>(stream.size()) * state.iterations());
  SetLiveRoomWindow(nullptr);
  room->DestroyWindow();
  frame->DestroyWindow();
  app.m_pMainWnd = nullptr;
}
BENCHMARK(BM_ReassembleQueueDrain)->Arg(100)->Arg(4096)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same bytes read with recv() from a loopback TCP connection fed by another thread. Both
// benches report wall time: the reader's own CPU time would leave out the time it waits for the
// feeding thread.
void BM_RawRecvLoopback(benchmark::State& state) {
  size_t frames = 0;
  const std::string stream = Stream(static_cast<size_t>(state.range(0)), &frames);
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(listener, 1);
  socklen_t len = sizeof a;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  const int reader = ::socket(AF_INET, SOCK_STREAM, 0);
  ::connect(reader, reinterpret_cast<sockaddr*>(&a), sizeof a);
  const int writer = ::accept(listener, nullptr, nullptr);
  std::atomic<bool> stop{false};
  std::thread feed([&] {
    while (!stop) {
      size_t sent = 0;
      while (sent < stream.size() && !stop) {
        const ssize_t n = ::send(writer, stream.data() + sent, stream.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
      }
    }
  });
  char buf[kChunk];
  for (auto _ : state) {
    size_t got = 0;
    while (got < stream.size()) {
      const ssize_t n = ::recv(reader, buf, std::min<size_t>(sizeof buf, stream.size() - got), 0);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    benchmark::DoNotOptimize(buf);
  }
  stop = true;
  ::shutdown(writer, SHUT_RDWR);
  ::shutdown(reader, SHUT_RDWR);
  feed.join();
  ::close(writer);
  ::close(reader);
  ::close(listener);
  state.SetItemsProcessed(static_cast<int64_t>(frames) * state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(stream.size()) * state.iterations());
}
BENCHMARK(BM_RawRecvLoopback)->Arg(100)->Arg(4096)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
