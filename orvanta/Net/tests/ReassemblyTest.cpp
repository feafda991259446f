// Received bytes fed in chosen chunks: frames cut, queued, posted and drained.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BaseMsg.pb.h"
#include "KChannelMsg.pb.h"
#include "net_fixture.h"

namespace net_test {
namespace {

std::string Frame(const std::string& payload, uint8_t topByte = 0) {
  const uint32_t n = static_cast<uint32_t>(payload.size());
  std::string out{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                  static_cast<char>(topByte)};
  return out + payload;
}

std::string Message(MSG_TYPE id, const std::string& tail = "") {
  BaseMsg m;
  m.set_msg(id);
  return m.SerializeAsString() + tail;
}

const std::string kHeartbeat("\x00\x01", 2);

class Reassembly : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    service->SetNotifyWindow(frame->m_hWnd);  // as a connect does
  }

  int Feed(const std::string& bytes) {
    return service->OnDataReceived(bytes.data(), static_cast<int>(bytes.size()));
  }

  int TakePosted(UINT message) {
    int n = 0;
    MSG msg;
    while (PeekMessageW(&msg, frame->m_hWnd, message, message, PM_REMOVE) && msg.message == message) ++n;
    return n;
  }

  std::vector<std::string> Queued() {
    std::vector<std::string> out;
    FrameVector v;
    while (service->GetReceiveQueue().PopInto(v)) {
      out.emplace_back(reinterpret_cast<const char*>(v.Data()), v.Size());
      v.Release();
    }
    return out;
  }
};

TEST_F(Reassembly, FramesSplitAtEveryPointComeOutWhole) {
  const std::string a = Message(eNotifyEnterKChannel,
                                "\x12\x03"
                                "abc");
  const std::string b = Message(eNotifyPublicChatKChannel);
  const std::string stream = Frame(a) + Frame(kHeartbeat) + Frame(b);
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    ASSERT_EQ(Feed(stream.substr(0, cut)), 0);
    ASSERT_EQ(Feed(stream.substr(cut)), 0);
    EXPECT_EQ(Queued(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(TakePosted(WM_NET_HEARTBEAT), 1);
    EXPECT_GE(TakePosted(WM_NET_DATA_QUEUED), 1);
  }
}

TEST_F(Reassembly, PostsOncePerChunkAndOnlyWhenAPayloadWasQueued) {
  const std::string a = Message(eNotifyEnterKChannel), b = Message(eNotifyMemberInfoKChannel);
  struct Case {
    const char* what;
    std::vector<std::string> chunks;
    size_t queued;
    int dataPosts;
    int heartbeatPosts;
  };
  const std::string split = Frame(a);
  const Case cases[] = {
      {"two frames in one chunk", {Frame(a) + Frame(b)}, 2, 1, 0},
      {"one frame over three chunks", {split.substr(0, 2), split.substr(2, 3), split.substr(5)}, 1, 1, 0},
      {"a heart-beat alone", {Frame(kHeartbeat)}, 0, 0, 1},
      {"a heart-beat with a message", {Frame(kHeartbeat) + Frame(a)}, 1, 1, 1},
      {"a header alone is not cut", {std::string("\x00\x00\x00\x00", 4)}, 0, 0, 0},
      {"the length's top byte is ignored", {Frame("12345", 0xAB)}, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& chunk : c.chunks) ASSERT_EQ(Feed(chunk), 0);
    EXPECT_EQ(Queued().size(), c.queued);
    EXPECT_EQ(TakePosted(WM_NET_DATA_QUEUED), c.dataPosts);
    EXPECT_EQ(TakePosted(WM_NET_HEARTBEAT), c.heartbeatPosts);
    service->Disconnect();  // forgets a header left over
  }
}

TEST_F(Reassembly, ANewServerListForgetsAFrameLeftUnfinished) {
  const std::string a = Message(eNotifyEnterKChannel);
  ASSERT_EQ(Feed(Frame(a).substr(0, 3)), 0);
  service->SetServerList("127.0.0.1", "8000");
  ASSERT_EQ(Feed(Frame(a)), 0);
  EXPECT_EQ(Queued(), std::vector<std::string>{a});
}

TEST_F(Reassembly, MoreThan64KiBUnconsumedEndsTheConnection) {
  const std::string before = Frame(Message(eNotifyEnterKChannel));
  std::string huge = Frame(std::string(100000, 'x'));
  huge.insert(0, before);
  // 8 chunks hold 65,536 bytes; the ninth leaves more than that unconsumed. (A frame of 70,000 would
  // be whole by then.)
  size_t chunks = 0;
  for (size_t at = 0; at < huge.size(); at += 8192) {
    ++chunks;
    if (Feed(huge.substr(at, 8192)) == -1) break;
  }
  EXPECT_EQ(chunks, 9u);
  EXPECT_EQ(Queued().size(), 1u);  // what was queued before stays queued
}

TEST_F(Reassembly, DrainDispatchesInOrderSkipsEmptyAndUnreadablePayloadsAndRewindsTheArena) {
  const std::string a = Message(eNotifyEnterKChannel), b = Message(eNotifyMemberInfoKChannel);
  // Larger than the arena: its buffer comes from the heap and goes back to it.
  const std::string big =
      Message(eNotifyPublicChatKChannel, "\x1a\x80\x80\x80\x01" + std::string(0x200000, 'y'));
  for (const std::string& p : {a, std::string(), std::string(8, '\xFF'), big, b})
    service->PushReceivedData(p.data(), static_cast<uint32_t>(p.size()));
  const uint32_t top = FrameAllocator::GetTop();
  DrainReceiveQueue();
  EXPECT_EQ(Dispatched(), (std::vector<std::string>{a, big, b}));
  EXPECT_EQ(FrameAllocator::GetTop(), top);
}

TEST_F(Reassembly, AHandlersNestedDrainKeepsTheOrderAndTheMessageInHand) {
  const auto chat = [](const std::string& text) {
    KChannelMsg::NotifyPublicChatKChannel m;
    m.set_msg(eNotifyPublicChatKChannel);
    m.set_text(text);
    return m.SerializeAsString();
  };
  std::vector<std::string> seen;
  std::string inHandAfterNested;
  const auto route = service->GetRouter().On<KChannelMsg::NotifyPublicChatKChannel>([&](const auto& m) {
    seen.push_back(m.text());
    if (m.text() != "a") return;
    const std::string c = chat("c");
    service->PushReceivedData(c.data(), static_cast<uint32_t>(c.size()));
    DrainReceiveQueue();  // as a modal loop inside a handler would
    inHandAfterNested = m.text();
  });
  for (const std::string& p : {chat("a"), chat("b")}) Feed(Frame(p));
  DrainReceiveQueue();
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(inHandAfterNested, "a");
  // Later payloads are read after the nested batch was handed back.
  Feed(Frame(chat("d")));
  DrainReceiveQueue();
  EXPECT_EQ(seen.back(), "d");
}

}  // namespace
}  // namespace net_test
