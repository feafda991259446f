// Received bytes fed in chosen chunks: frames cut, queued, posted and drained.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BaseMsg.pb.h"
#include "KChannelMsg.pb.h"
#include "net_fixture.h"
#include "orvanta/Net/ReceiveDrain.h"
#include "orvanta/Net/tests/net_test_peer.h"

namespace net_test {
namespace {

// Writes the length low byte first into three bytes, then `topByte` as the fourth. A payload of
// 300 bytes (0x12C) starts 2C 01 00. The length must stay below 2^24, as higher bits are not
// written.
std::string Frame(const std::string& payload, uint8_t topByte = 0) {
  const uint32_t n = static_cast<uint32_t>(payload.size());
  std::string out{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                  static_cast<char>(topByte)};
  return out + payload;
}

// `tail` is appended as raw wire bytes, so a test can add fields the envelope does not set: 12 03
// "abc" is field 2 holding three bytes.
std::string Message(MSG_TYPE id, const std::string& tail = "") {
  BaseMsg m;
  m.set_msg(id);
  return m.SerializeAsString() + tail;
}

// The size is given because the first byte is NUL; without it the string would come out empty.
const std::string kHeartbeat("\x00\x01", 2);

class Reassembly : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    service->SetNotifyWindow(frame->m_hWnd);  // as a connect does
  }

  // Hands over one chunk as a single read would. 0 means it was taken, -1 that the connection has
  // to end.
  int Feed(const std::string& bytes) {
    return CNetTestPeer::Feed(*service, bytes.data(), static_cast<int>(bytes.size()));
  }

  // Removes and counts the waiting posts of one kind. The second test of the message is there
  // because PeekMessageW returns WM_QUIT whatever the filter says.
  int TakePosted(UINT message) {
    int n = 0;
    MSG msg;
    while (PeekMessageW(&msg, frame->m_hWnd, message, message, PM_REMOVE) && msg.message == message) ++n;
    // While a notice is untaken, further heart-beats post nothing. Without this call the next
    // round of a test would count 0 heart-beat posts.
    if (message == WM_NET_HEARTBEAT && n > 0) service->TakeHeartbeatNotice();  // as its handler does
    return n;
  }

  // Empties the queue as it reads, so a second call returns only what came since. Each payload is
  // copied out before its buffer is released.
  std::vector<std::string> Queued() {
    std::vector<std::string> out;
    FrameVector v;
    while (CNetTestPeer::PopInto(service->GetReceiveQueue(), v)) {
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
  // Both ends are included, so an empty chunk comes first at cut 0 and last at the full size. All
  // cuts run through the same service, so bytes left over from one would spoil the next.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    ASSERT_EQ(Feed(stream.substr(0, cut)), 0);
    ASSERT_EQ(Feed(stream.substr(cut)), 0);
    EXPECT_EQ(Queued(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(TakePosted(WM_NET_HEARTBEAT), 1);
    // The number of posts depends on the cut: one when both messages complete in the same chunk,
    // two when the cut falls between them.
    EXPECT_GE(TakePosted(WM_NET_DATA_QUEUED), 1);
  }
}

TEST_F(Reassembly, PostsOncePerChunkAndOnlyWhenAPayloadWasQueued) {
  const std::string a = Message(eNotifyEnterKChannel), b = Message(eNotifyMemberInfoKChannel);
  struct Case {
    const char* what;
    std::vector<std::string> chunks;
    // The three counts are totals over all the chunks of a case, not per chunk. In the three-chunk
    // case the pieces are half the length word, its other half with one payload byte, and the
    // rest, so only the last one posts.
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
      {"heart-beats while a notice waits",
       {Frame(kHeartbeat) + Frame(kHeartbeat), Frame(kHeartbeat)},
       0,
       0,
       1},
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

// A length word of 5 with 2 bytes still waits for 3 more. A length word of 0 waits for no payload,
// so it does not count as unfinished even when nothing follows it.
TEST(FrameCodec, AFrameWaitingForBytesIsUnfinishedAndAHeaderOfLengthZeroIsNot) {
  struct Sink : CFrameCodec::Sink {
    void OnPayload(const uint8_t*, uint32_t) override {}
    void OnHeartbeat() override {}
  } sink;
  const struct {
    const char* what;
    std::string held;
    bool unfinished;
  } cases[] = {
      {"nothing", "", false},
      {"part of a length word", std::string("\x05\x00", 2), true},
      {"a length word of 5 and 2 bytes", std::string("\x05\x00\x00\x00", 4) + "ab", true},
      {"a length word of 0 alone", std::string(4, '\0'), false},
      {"whole frames", Frame("ab") + Frame(kHeartbeat), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new codec for each case, as bytes held from the one before would join the next.
    CFrameCodec codec;
    ASSERT_TRUE(codec.Append(c.held.data(), static_cast<int>(c.held.size()), sink));
    EXPECT_EQ(codec.HoldsUnfinishedFrame(), c.unfinished);
  }
}

TEST_F(Reassembly, ANewServerListForgetsAFrameLeftUnfinished) {
  const std::string a = Message(eNotifyEnterKChannel);
  // Three bytes are one short of a length word. Were they kept, the next frame's first byte would
  // be taken as the ignored top byte, and the payload would begin with the remaining three bytes
  // of that frame's header.
  ASSERT_EQ(Feed(Frame(a).substr(0, 3)), 0);
  service->SetServerList("127.0.0.1", "8000");
  ASSERT_EQ(Feed(Frame(a)), 0);
  EXPECT_EQ(Queued(), std::vector<std::string>{a});
}

// One bound whatever the reads: a frame larger than 64 KiB, header included, ends the connection
// as soon as its length word is read; one of 64 KiB passes in reads of any size.
TEST_F(Reassembly, AFrameOver64KiBEndsTheConnectionHoweverItsBytesArrive) {
  const std::string before = Message(eNotifyEnterKChannel);
  struct Case {
    uint32_t payload;
    bool refused;
  };
  // The first two sizes sit on either side of the limit. 0x11FFC with its 4-byte header makes
  // 0x12000, which is 64 KiB plus one read of 8192 bytes.
  for (const Case c : {Case{CFrameCodec::kMaxPayload, false}, Case{CFrameCodec::kMaxPayload + 1, true},
                       Case{0x11FFC, true}, Case{0x12000, true}}) {
    // Reads of 3 bytes are shorter than the length word, so it has to be put together from more
    // than one read.
    for (size_t read : {size_t{8192}, size_t{1000}, size_t{3}}) {
      SCOPED_TRACE(std::to_string(c.payload) + " in reads of " + std::to_string(read));
      service->Disconnect();  // a fresh connection
      const std::string stream = Frame(before) + Frame(std::string(c.payload, 'x'));
      const size_t header = Frame(before).size() + 4;  // where the big frame's length word ends
      size_t endedAt = 0;
      // `endedAt` is the number of bytes fed when the connection ended, and 0 means it never did.
      // Nothing more is fed after a refusal.
      for (size_t at = 0; at < stream.size() && !endedAt; at += read)
        if (Feed(stream.substr(at, read)) == -1) endedAt = std::min(at + read, stream.size());
      const std::vector<std::string> queued = Queued();
      if (c.refused) {
        // With reads of 8192 the length word lies within the first read, so `endedAt` is 8192
        // although the word ends much earlier. That is why the upper bound allows for one read.
        EXPECT_GE(endedAt, header);
        EXPECT_LT(endedAt, header + read);                    // the read that completed the length word
        EXPECT_EQ(queued, std::vector<std::string>{before});  // what came before stays queued
      } else {
        EXPECT_EQ(endedAt, 0u);
        ASSERT_EQ(queued.size(), 2u);
        EXPECT_EQ(queued[1].size(), c.payload);
      }
    }
  }
}

TEST_F(Reassembly, DrainDispatchesInOrderSkipsEmptyAndUnreadablePayloadsAndRewindsTheArena) {
  // In `big` below, 1A opens field 3 as a run of bytes and 80 80 80 01 is its length, 1 << 21 or
  // 0x200000, which matches the padding, so the message parses.
  const std::string a = Message(eNotifyEnterKChannel), b = Message(eNotifyMemberInfoKChannel);
  // Larger than the arena: its buffer comes from the heap and goes back to it.
  const std::string big =
      Message(eNotifyPublicChatKChannel, "\x1a\x80\x80\x80\x01" + std::string(0x200000, 'y'));
  // The empty payload and the eight FF bytes are the two to be skipped. Each FF says another byte
  // follows, so the first number never ends and the parse fails.
  for (const std::string& p : {a, std::string(), std::string(8, '\xFF'), big, b})
    CNetTestPeer::Push(*service, p.data(), static_cast<uint32_t>(p.size()));
  // Taken after the pushes and before the drain, so the comparison covers only what the drain
  // itself takes from the arena.
  const uint32_t top = FrameAllocator::GetTop();
  CNetTestPeer::DrainAll();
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
    // Only "a" drains again, so the nesting stops at one level.
    if (m.text() != "a") return;
    const std::string c = chat("c");
    // "c" is queued while "a" is still being handled and "b" still waits. "b" must come before "c"
    // whichever of the two drains dispatches it.
    CNetTestPeer::Push(*service, c.data(), static_cast<uint32_t>(c.size()));
    CNetTestPeer::DrainAll();  // as a modal loop inside a handler would
    // Read again after the nested drain, to show that the batches handled meanwhile did not
    // overwrite the message this handler still holds.
    inHandAfterNested = m.text();
  });
  for (const std::string& p : {chat("a"), chat("b")}) Feed(Frame(p));
  CNetTestPeer::DrainAll();
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(inHandAfterNested, "a");
  // Later payloads are read after the nested batch was handed back.
  Feed(Frame(chat("d")));
  CNetTestPeer::DrainAll();
  EXPECT_EQ(seen.back(), "d");
}

// The dispatch lambda captures nothing, so it finds its vector through this pointer, which is set
// only while the test runs.
std::vector<std::string>* g_drained = nullptr;

// A login first drains what older connections received: up to the first payload of its own, which
// waits, whether it is still queued or already taken with the older ones.
TEST(ReceiveDrain, ADrainToldOfAConnectionStopsBeforeItsFirstPayload) {
  // This test does not use the fixture, so it sets up the arena itself before anything is drained.
  FrameAllocator::init();
  std::vector<std::string> drained;
  g_drained = &drained;
  const auto dispatch = [](const char* data, int len) { g_drained->emplace_back(data, len); };
  CSafeStreamQueue queue;
  CReceiveDrain drain;
  for (auto [payload, serial] : {std::pair{"a", 1u}, {"b", 1u}, {"c", 2u}, {"d", 2u}})
    queue.Push(payload, 1, serial);
  // The last value names the connection whose payloads must wait, and the leading 0 sets no limit
  // on the number of messages. "a" and "b" of connection 1 go out, and true says that something is
  // left.
  EXPECT_TRUE(drain.Drain(queue, {0, {}, 2}, dispatch));
  EXPECT_EQ(drained, (std::vector<std::string>{"a", "b"}));
  // The same call again dispatches nothing: "c" is still first in line and still belongs to
  // connection 2.
  EXPECT_TRUE(drain.Drain(queue, {0, {}, 2}, dispatch));
  EXPECT_EQ(drained.size(), 2u);
  // With no connection named, "c" and "d" follow in order, and false says that nothing is left.
  EXPECT_FALSE(drain.Drain(queue, {}, dispatch));
  EXPECT_EQ(drained, (std::vector<std::string>{"a", "b", "c", "d"}));
  g_drained = nullptr;
}

}  // namespace
}  // namespace net_test
