// The requests sent from outside the room's panels, as channel-sim receives them.
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "KChannelMsg.pb.h"
#include "net_fixture.h"
#include "orvanta/Net/ChannelRequests.h"
#include "sim/channel/ChannelSim.h"
#include "sim/hex_text.h"

namespace net_test {
namespace {

// A connected client whose sent messages channel-sim hands back as payloads.
class Requests : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    s.SetEventSink([this](const std::string& line) {
      // With position 0, rfind matches only at the start of the line, so it is a prefix test;
      // other events, such as logins, are passed over.
      if (line.rfind("message ", 0) != 0) return;
      const std::optional<std::string> bytes = sim::ParseHexBytes(line.substr(line.rfind(' ') + 1));
      EXPECT_TRUE(bytes) << line;
      std::lock_guard<std::mutex> lock(mu);
      // A payload that fails to decode is still queued, as an empty string, so Next gets an entry
      // instead of waiting out its limit.
      received.push_back(bytes.value_or(""));
    });
    ASSERT_TRUE(s.Start());
    ConnectTo("127.0.0.1", std::to_string(s.Port()));
    ASSERT_TRUE(Pump([&] { return !calls.empty(); }));  // logged in, the enter result dispatched
  }
  // The simulator is stopped here because `s` is declared before `mu` and `received`: left to its
  // destructor, it would outlive both, though its sink uses them.
  void TearDown() override {
    s.Stop();
    NetFixture::TearDown();
  }

  // Takes the oldest message off the queue, so successive calls follow the order of arrival. The
  // wait's condition locks `mu` only while it looks; the queue cannot empty before the second
  // lock, since only this method removes entries.
  std::string Next() {
    EXPECT_TRUE(s.WaitUntil(
        [&] {
          std::lock_guard<std::mutex> lock(mu);
          return !received.empty();
        },
        20000));
    std::lock_guard<std::mutex> lock(mu);
    // A failed EXPECT_TRUE does not return, so after a time-out the queue may still be empty here.
    if (received.empty()) return {};
    std::string out = received.front();
    received.erase(received.begin());
    return out;
  }

  sim::ChannelSim s;
  std::mutex mu;
  std::vector<std::string> received;
};

TEST_F(Requests, TheLeaveRequestCarriesTheUserAndTheChannel) {
  EXPECT_TRUE(SendRequestLeaveKChannel(kUserId, kChannelId));
  KChannelMsg::RequestLeaveKChannel leave;
  ASSERT_TRUE(leave.ParseFromString(Next()));
  EXPECT_EQ(leave.msg(), eRequestLeaveKChannel);
  EXPECT_EQ(leave.userid(), kUserId);
  EXPECT_EQ(leave.channelid(), kChannelId);
  EXPECT_EQ(leave.ByteSizeLong(), 3u + 4u + 6u);  // the three fields and nothing else
}

std::string Repeat(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

TEST_F(Requests, AChatLineIsCutToItsByteLimitOnAWholeCharacter) {
  const std::u16string sixtyFour(64, u'中');  // 128 bytes in code page 936
  const struct {
    std::u16string text;
    std::string sent;
  } cases[] = {
      {u"你好", "你好"},
      {sixtyFour, Repeat("中", 64)},
      {u"a" + sixtyFour, "a" + Repeat("中", 63)},  // 129 bytes: the last character does not fit whole
      {u"ab" + sixtyFour, "ab" + Repeat("中", 63)},
  };
  // With "a" in front, 63 characters make 1 + 126 = 127 bytes and one more would make 129; with
  // "ab", 2 + 126 fills the 128 exactly.
  for (const auto& c : cases) {
    EXPECT_TRUE(SendRequestPublicChatKChannel(CString(c.text)));
    KChannelMsg::RequestPublicChatKChannel chat;
    ASSERT_TRUE(chat.ParseFromString(Next()));
    EXPECT_EQ(chat.msg(), eRequestPublicChatKChannel);
    EXPECT_EQ(chat.userid(), kUserId);
    EXPECT_EQ(chat.channelid(), kChannelId);
    EXPECT_EQ(chat.idx(), 0u);
    EXPECT_EQ(chat.text(), c.sent);
    EXPECT_LE(chat.text().size(), 128u);
  }
}

TEST(CutAnsiText, StopsBeforeACharacterThatDoesNotFitAndAtANul) {
  EXPECT_EQ(CutAnsiText("abc", 2), "ab");
  EXPECT_EQ(CutAnsiText("a中", 2), "a");
  EXPECT_EQ(CutAnsiText("中a", 2), "中");
  // The explicit length 3 keeps the NUL inside the string; the limit of 5 is never reached, so
  // only the NUL can end the text.
  EXPECT_EQ(CutAnsiText(std::string("a\0b", 3), 5), "a");
  EXPECT_EQ(CutAnsiText("\xd6", 5), "");  // a lead byte without its trail byte
}

}  // namespace
}  // namespace net_test
