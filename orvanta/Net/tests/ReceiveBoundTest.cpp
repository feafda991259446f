// The receive queue's bound and the drain in slices: a UI that falls behind holds the receive thread
// back (and TCP the server), loses nothing and keeps the order; each turn of the loop drains a slice.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "KChannelMsg.pb.h"
#include "net_fixture.h"
#include "orvanta/Net/tests/net_test_peer.h"
#include "platform/net/tests/loopback_peer.h"

namespace net_test {
namespace {

std::string Chat(int n, size_t pad = 0) {
  KChannelMsg::NotifyPublicChatKChannel m;
  m.set_msg(eNotifyPublicChatKChannel);
  m.set_text(std::to_string(n) + ":" + std::string(pad, 'x'));
  return m.SerializeAsString();
}

std::string Frame(const std::string& payload) {
  const uint32_t n = static_cast<uint32_t>(payload.size());
  return std::string{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16), 0} +
         payload;
}

// Accepts one connection, writes the stream into it and keeps it open until destroyed; the client
// closes first, which ends a write still blocked.
class StreamServer {
 public:
  explicit StreamServer(std::string bytes) : bytes_(std::move(bytes)) {
    thread_ = std::thread([this] { Serve(); });
  }
  ~StreamServer() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  uint16_t Port() const { return listener_.Port(); }
  size_t Sent() {
    std::lock_guard<std::mutex> lock(mu_);
    return sent_;
  }

 private:
  void Serve() {
    const int fd = listener_.Accept();
    const int sendBuffer = 32768;
    if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    for (size_t at = 0; fd >= 0 && at < bytes_.size();) {
      const ssize_t n =
          ::send(fd, bytes_.data() + at, std::min<size_t>(bytes_.size() - at, 65536), MSG_NOSIGNAL);
      if (n <= 0) break;
      at += static_cast<size_t>(n);
      std::lock_guard<std::mutex> lock(mu_);
      sent_ = at;
    }
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [&] { return stop_; });
    if (fd >= 0) CloseDescriptor(fd);
  }

  LoopbackListener listener_;
  const std::string bytes_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool stop_ = false;
  size_t sent_ = 0;
  std::thread thread_;
};

// Ends the test program when `what` has not returned within its ceiling, so a hang fails here with
// its name rather than through the runner's time-out.
class Watchdog {
 public:
  Watchdog(const char* what, std::chrono::seconds ceiling) {
    thread_ = std::thread([this, what, ceiling] {
      std::unique_lock<std::mutex> lock(mu_);
      if (!cv_.wait_for(lock, ceiling, [&] { return done_; })) {
        fprintf(stderr, "watchdog: %s did not return within %lld s\n", what,
                static_cast<long long>(ceiling.count()));
        std::abort();
      }
    });
  }
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

// The log written since `from` bytes.
std::string LogSince(size_t from) {
  std::ifstream in(platform::NativePathAnsi(GetLogFile().GetPath()), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  return from < all.size() ? all.substr(from) : std::string();
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class ReceiveBound : public NetFixture {
 protected:
  // A smaller bound and small socket buffers: the reader sleeps after each read, and the bytes it
  // takes to fill the queue are what the test costs.
  static constexpr uint32_t kLimit = 256 * 1024;

  void ConnectSmall(uint16_t port) {
    service->GetReceiveQueue().SetLimit(kLimit);  // before the receive thread starts
    service->GetConnector().GetSocket().SetBufferSizes(-1, 32768);
    ConnectTo("127.0.0.1", std::to_string(port));
  }

  // Chat lines numbered from 0, each checked against the count seen so far.
  void CountChats() {
    route = service->GetRouter().On<KChannelMsg::NotifyPublicChatKChannel>([this](const auto& m) {
      ordered &= std::stoi(m.text()) == seen;
      ++seen;
    });
  }

  // Without pumping the UI thread: the reader has filled the queue to its bound and waits for room.
  bool WaitUntilFull() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      const CSafeStreamQueue::Fill f = service->GetReceiveQueue().GetFill();
      if (f.capacity > kLimit) {
        ADD_FAILURE() << "the queue grew to " << f.capacity;
        return false;
      }
      if (f.capacity == kLimit && f.bytes + 70000 > kLimit) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // More than the bound and the sockets' buffers hold together, with frames now and then larger
  // than the room a nearly full queue has left.
  static std::string Stream(int messages) {
    std::string s;
    for (int i = 0; i < messages; ++i) s += Frame(Chat(i, i % 100 == 99 ? 60000 : 2000));
    return s;
  }

  // Without pumping the UI thread: the queue holds what it can and the reader has stopped adding.
  bool WaitUntilHeldBack() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    CSafeStreamQueue::Fill last{};
    int unchanged = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const CSafeStreamQueue::Fill f = service->GetReceiveQueue().GetFill();
      unchanged = f.records > 0 && f.records == last.records && f.bytes == last.bytes ? unchanged + 1 : 0;
      last = f;
      if (unchanged == 5) return true;
    }
    return false;
  }

  int seen = 0;
  bool ordered = true;
  CMessageRouter::Registration route;
};

TEST_F(ReceiveBound, AUiThatFallsBehindHoldsTheReaderBackAndLosesNothing) {
  CountChats();
  constexpr int kMessages = 600;  // about 1.5 MiB
  const std::string stream = Stream(kMessages);
  StreamServer server(stream);
  ConnectSmall(server.Port());
  ASSERT_TRUE(Pump([&] { return service->GetSocketState() == kSocketConnected; }));
  ASSERT_TRUE(WaitUntilFull());
  EXPECT_LT(server.Sent(), stream.size());  // TCP holds the server back
  ASSERT_TRUE(Pump([&] { return seen == kMessages; }, 120000)) << seen;
  EXPECT_TRUE(ordered);
  EXPECT_EQ(server.Sent(), stream.size());
  EXPECT_LE(service->GetReceiveQueue().GetFill().capacity, kLimit);
  EXPECT_EQ(service->GetSocketState(), kSocketConnected);
  service->Disconnect();
}

TEST_F(ReceiveBound, ClosingWhileTheReaderWaitsForRoomReturns) {
  StreamServer server(Stream(600));
  ConnectSmall(server.Port());
  ASSERT_TRUE(Pump([&] { return service->GetSocketState() == kSocketConnected; }));
  ASSERT_TRUE(WaitUntilFull());
  {
    Watchdog watchdog("closing while the reader waits for room", std::chrono::seconds(60));
    service->Disconnect();  // waits for the receive thread, which waits for room
  }
  EXPECT_TRUE(service->GetReceiveQueue().HasRecords());  // what was queued stays queued
}

// Frames without a payload cost the queue their record each, so a flood of them holds the reader
// back like any other, and the drain logs the run of them once.
TEST_F(ReceiveBound, ZeroLengthFramesCountTowardTheBoundAndARunLogsOneLine) {
  CountChats();
  constexpr size_t kEmpty = 200000;  // 800 KB on the wire, past the bound and the sockets
  const std::string stream = std::string(kEmpty * 4, '\0') + Frame(Chat(0));
  const size_t logFrom = LogSince(0).size();
  StreamServer server(stream);
  ConnectSmall(server.Port());
  ASSERT_TRUE(Pump([&] { return service->GetSocketState() == kSocketConnected; }));
  ASSERT_TRUE(WaitUntilHeldBack());
  const CSafeStreamQueue::Fill f = service->GetReceiveQueue().GetFill();
  EXPECT_LE(f.records * CStreamQueue::kRecordCost + f.bytes, kLimit) << f.records;
  EXPECT_LT(server.Sent(), stream.size());  // TCP holds the server back
  ASSERT_TRUE(Pump([&] { return seen == 1; }, 120000));
  EXPECT_EQ(Count(LogSince(logFrom), "Message is NULL!"), 1u);
  service->Disconnect();
}

// After a burst has grown the ring to its bound, the buffers go back to their usual size once read.
TEST_F(ReceiveBound, ABurstGivesItsMemoryBackOnceRead) {
  CSafeStreamQueue& queue = service->GetReceiveQueue();
  const uint32_t usual = queue.GetFill().capacity;
  const std::string p = Chat(0, 60000);
  auto burst = [&] {
    for (uint32_t n = 0; n + p.size() + 64 < CClientNetService::kReceiveQueueLimit - usual / 2;
         n += p.size() + 16)
      CNetTestPeer::Push(*service, p.data(), static_cast<uint32_t>(p.size()));
  };
  burst();
  EXPECT_GT(queue.GetFill().capacity, usual);
  EXPECT_TRUE(service->DrainReceived({1, {}}));  // takes the grown ring as its batch
  burst();
  EXPECT_FALSE(service->DrainReceived({}));
  EXPECT_LE(queue.GetFill().capacity, usual);
}

// Heart-beats are not queued, so their notices must not pile up outside the queue's bound: with
// the UI busy, 10 MB of them leave one notice waiting.
TEST_F(ReceiveBound, HeartbeatsAgainstABusyUiLeaveOneNoticeWaiting) {
  constexpr uint64_t kBeats = 10'000'000 / 6;
  const std::string beat = Frame(std::string("\x00\x01", 2));
  std::string stream;
  stream.reserve(kBeats * beat.size());
  for (uint64_t i = 0; i < kBeats; ++i) stream += beat;
  StreamServer server(stream);
  ConnectTo("127.0.0.1", std::to_string(server.Port()));
  ASSERT_TRUE(Pump([&] { return service->GetSocketState() == kSocketConnected; }));
  // Without turning the UI thread: the reader takes every beat.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  while (service->GetReader().GetProgress().heartbeats < kBeats &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(service->GetReader().GetProgress().heartbeats, kBeats);
  size_t waiting = 0;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_NET_HEARTBEAT, WM_NET_HEARTBEAT, PM_REMOVE)) ++waiting;
  EXPECT_EQ(waiting, 1u);
  service->Disconnect();
}

TEST_F(ReceiveBound, EachSliceLeavesTheRestForTheNextTurnInOrder) {
  CountChats();
  auto push = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      const std::string p = Chat(i);
      CNetTestPeer::Push(*service, p.data(), static_cast<uint32_t>(p.size()));
    }
  };
  push(0, 10);
  EXPECT_TRUE(service->DrainReceived({3, {}}));
  EXPECT_EQ(seen, 3);
  push(10, 20);  // queued behind the seven already taken
  EXPECT_TRUE(service->DrainReceived({5, {}}));
  EXPECT_EQ(seen, 8);
  EXPECT_FALSE(service->DrainReceived({}));
  EXPECT_EQ(seen, 20);
  // The main frame's notice drains one slice; a timer brings the next notices while the loop turns.
  service->SetNotifyWindow(frame->m_hWnd);
  push(20, 1020);
  SendMessageW(frame->m_hWnd, WM_NET_DATA_QUEUED, 0, 0);
  EXPECT_GT(seen, 20);
  EXPECT_LE(seen, 20 + static_cast<int>(CClientNetService::kDrainSlice.maxMessages));
  ASSERT_TRUE(Pump([&] { return seen == 1020; }));
  EXPECT_TRUE(ordered);
}

}  // namespace
}  // namespace net_test
