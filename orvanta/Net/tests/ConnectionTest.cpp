// The connection against channel-sim on loopback: login, heart-beat, reconnects, server order and
// the faults a server can show.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BaseMsg.pb.h"
#include "KChannelMediaMsg.pb.h"
#include "KChannelMsg.pb.h"
#include "net_fixture.h"
#include "platform/net/tests/loopback_peer.h"
#include "sim/channel/ChannelSim.h"
#include "testing/eventually.h"

namespace net_test {
namespace {

using sim::ChannelSim;
using sim::Fault;

constexpr char16_t kNetworkFailure[] = u"进入频道失败，网络异常。";
constexpr char16_t kLoginFailure[] = u"登录Media服务器失败，请重新尝试";
constexpr char16_t kMediaFailure[] = u"连接Media服务器失败，请重新尝试";

std::unique_ptr<ChannelSim> StartSim(Fault fault = Fault::kNone) {
  auto s = std::make_unique<ChannelSim>();
  EXPECT_TRUE(s->Start());
  if (fault != Fault::kNone) s->SetFault(fault);
  return s;
}

std::string Ports(const std::vector<std::unique_ptr<ChannelSim>>& sims) {
  std::string out;
  for (const auto& s : sims) out += (out.empty() ? "" : ":") + std::to_string(s->Port());
  return out;
}

std::string Chat(int n) {
  KChannelMsg::NotifyPublicChatKChannel m;
  m.set_msg(eNotifyPublicChatKChannel);
  m.set_text(std::to_string(n));
  return m.SerializeAsString();
}

std::string Kick() {
  KChannelMsg::NotifyKickUserWithTimeKChannel m;
  m.set_msg(eNotifyKickUserWithTimeKChannel);
  m.set_channelid(kChannelId);
  m.set_useridlimit(kUserId);
  return m.SerializeAsString();
}

// Waits without turning the UI thread, as when a handler keeps it busy.
bool WaitBusy(const std::function<bool()>& done) {
  return test_child::Eventually(done, std::chrono::seconds(30));
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// From a thread of its own, sends the main frame a record every 20 ms, as the host does, and keeps
// the longest wait for an answer. Stop it while the UI thread turns, since a send waits for it; the
// destructor turns the thread's messages itself, so a test that ends early still ends.
class UiProbe {
 public:
  explicit UiProbe(HWND frame) : frame_(frame), thread_([this] { Run(); }) {}
  ~UiProbe() {
    stop_ = true;
    while (!stopped_) {
      orvanta_test::DrainMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    thread_.join();
  }
  void Stop() { stop_ = true; }
  bool Stopped() const { return stopped_; }
  int Answered() const { return answered_; }
  std::chrono::milliseconds Longest() const { return std::chrono::milliseconds(longestMs_.load()); }

 private:
  void Run() {
    uint32_t word = 0;
    while (!stop_) {
      COPYDATASTRUCT record{1, sizeof word, &word};  // a kind the frame takes and sets aside
      const auto start = std::chrono::steady_clock::now();
      DWORD_PTR result = 0;
      const bool sent = SendMessageTimeoutW(frame_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record), 0,
                                            600000, &result) != 0;
      const auto took =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      longestMs_ = std::max<int64_t>(longestMs_, took.count());
      if (sent && result) ++answered_;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stopped_ = true;
  }

  const HWND frame_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> stopped_{false};
  std::atomic<int> answered_{0};
  std::atomic<int64_t> longestMs_{0};
  std::thread thread_;
};

std::string Addresses(size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += (i ? ":" : "") + std::string("127.0.0.1");
  return out;
}

class Connection : public NetFixture {
 protected:
  size_t LoginCount(const ChannelSim& s) const { return s.Logins().size(); }

  // Connects to `s` and waits until the login reply has set the reconnect key.
  void LogIn(ChannelSim& s) {
    ConnectTo("127.0.0.1", std::to_string(s.Port()));
    ASSERT_TRUE(
        Pump([&] { return !s.ReplyKeys().empty() && me->m_dwMediaReconnKey == s.ReplyKeys().back(); }));
  }

  // Drops the connection at the server and waits for the next login.
  void DropAndWaitForLogin(ChannelSim& s) {
    const size_t before = LoginCount(s);
    s.DropConnections();
    ASSERT_TRUE(
        Pump([&] { return LoginCount(s) > before && me->m_dwMediaReconnKey == s.ReplyKeys().back(); }));
  }
};

TEST_F(Connection, FirstLoginCarriesTheUserAndALoginAfterADropTheLatestKey) {
  auto s = StartSim();
  LogIn(*s);
  const sim::LoginRequest first = s->Logins()[0];
  EXPECT_EQ(first.fieldsPresent, (std::vector<int>{1, 2, 3, 4}));  // no reconn_key, no clientmark
  EXPECT_EQ(first.userid, kUserId);
  EXPECT_EQ(first.channelid, kChannelId);
  EXPECT_EQ(first.token, kToken);
  // The enter result that follows a good login reaches the registered handler.
  ASSERT_TRUE(Pump([&] { return !Dispatched().empty(); }));
  BaseMsg enter;
  ASSERT_TRUE(enter.ParseFromString(Dispatched()[0]));
  EXPECT_EQ(enter.msg(), eReturnEnterKChannel);

  DropAndWaitForLogin(*s);
  const sim::LoginRequest second = s->Logins()[1];
  EXPECT_EQ(second.reconnKey, s->ReplyKeys()[0]);
  EXPECT_EQ(second.fieldsPresent, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(service->GetConnector().GetState(), kConnectorNormal);
  EXPECT_FALSE(quit);
}

// The end of a connection is acted on only while it is the current one: an end reported late, after
// the program closed that connection and made another, is no news.
TEST_F(Connection, OnlyTheCurrentConnectionsEndStartsAReconnect) {
  auto s = StartSim();
  LogIn(*s);
  const uint32_t current = service->GetReader().GetSerial();
  SendMessageW(frame->m_hWnd, WM_NET_CONNECTION_LOST, current - 1, 0);
  EXPECT_EQ(service->ActOnLoss(), LinkState::kConnected);
  EXPECT_EQ(service->GetConnector().GetAttemptsLeft(), CNetConnector::kReconnectBudget);
  SendMessageW(frame->m_hWnd, WM_NET_CONNECTION_LOST, current, 0);
  EXPECT_EQ(service->GetLinkState(), LinkState::kDraining);
  ASSERT_TRUE(Pump([&] { return LoginCount(*s) == 2 && service->GetLinkState() == LinkState::kConnected; }));
  EXPECT_EQ(service->GetConnector().GetAttemptsLeft(), CNetConnector::kReconnectBudget - 1);
  EXPECT_FALSE(quit);
}

TEST_F(Connection, HeartbeatEveryTenSecondsOfTheClock) {
  auto s = StartSim();
  LogIn(*s);
  SetTimer(frame->m_hWnd, IDT_HEARTBEAT, 10000, nullptr);  // as the room window does once entered
  for (int expected = 1; expected <= 3; ++expected) {
    platform::AdvanceClockForTesting(10000);
    ASSERT_TRUE(Pump([&] { return s->Heartbeats() == expected; }));
  }
  // The server's answers are heart-beats too: none of them is dispatched.
  for (const std::string& p : Dispatched()) EXPECT_FALSE(p.size() >= 2 && p[0] == 0 && p[1] == 1);
}

TEST_F(Connection, ThirdDropWithinTheBudgetWindowEndsTheProgram) {
  auto s = StartSim();
  LogIn(*s);
  DropAndWaitForLogin(*s);
  DropAndWaitForLogin(*s);
  EXPECT_EQ(service->GetConnector().GetState(), kConnectorExhausted);
  s->DropConnections();
  ASSERT_TRUE(Pump([&] { return quit; }));
  EXPECT_EQ(LoginCount(*s), 3u);
}

TEST_F(Connection, ABudgetWindowWithoutDropsRefillsIt) {
  auto s = StartSim();
  LogIn(*s);
  DropAndWaitForLogin(*s);
  DropAndWaitForLogin(*s);
  platform::AdvanceClockForTesting(CNetConnector::kBudgetWindowMs);
  ASSERT_TRUE(Pump([&] { return service->GetConnector().GetState() == kConnectorNormal; }));
  EXPECT_EQ(service->GetConnector().GetAttemptsLeft(), 2);
  DropAndWaitForLogin(*s);
  EXPECT_FALSE(quit);
}

class LoginRefused : public Connection, public ::testing::WithParamInterface<int> {};

TEST_P(LoginRefused, ShowsTheLoginFailureAndQuits) {
  auto s = StartSim();
  s->SetLoginResult(GetParam());
  ConnectTo("127.0.0.1", std::to_string(s->Port()));
  ASSERT_TRUE(Pump([&] { return quit; }));
  EXPECT_TRUE(ShowedError(kLoginFailure));
  EXPECT_EQ(me->m_dwMediaReconnKey, 0u);
}

INSTANTIATE_TEST_SUITE_P(Retcodes, LoginRefused, ::testing::Values(0, 2, 4, 6));

TEST_F(Connection, AUserAlreadyInMediaMovesToTheNextServer) {
  std::vector<std::unique_ptr<ChannelSim>> sims;
  sims.push_back(StartSim());
  sims.push_back(StartSim());
  sims[0]->SetLoginResult(5);
  ConnectTo(Addresses(2), Ports(sims));
  ASSERT_TRUE(Pump(
      [&] { return !sims[1]->ReplyKeys().empty() && me->m_dwMediaReconnKey == sims[1]->ReplyKeys()[0]; }));
  EXPECT_TRUE(service->errors.empty());
  EXPECT_FALSE(quit);
}

// The move is the program's own close, not a drop: the idle handler must not turn it into a
// reconnect to the refusing server.
TEST_F(Connection, AUserAlreadyInMediaMovesOnPastARefusingServerWithoutSpendingTheBudget) {
  std::vector<std::unique_ptr<ChannelSim>> sims;
  sims.push_back(StartSim());
  sims.push_back(StartSim(Fault::kRefuse));
  sims.push_back(StartSim());
  sims[0]->SetLoginResult(5);
  ConnectTo(Addresses(3), Ports(sims));
  auto third = [&] {
    return !sims[2]->ReplyKeys().empty() && me->m_dwMediaReconnKey == sims[2]->ReplyKeys()[0];
  };
  ASSERT_TRUE(Pump([&] { return third() || quit; }));
  EXPECT_TRUE(third());
  EXPECT_EQ(service->GetConnector().GetAttemptsLeft(), CNetConnector::kReconnectBudget);
  EXPECT_EQ(service->GetConnector().GetState(), kConnectorNormal);
  EXPECT_EQ(LoginCount(*sims[0]), 1u);
  EXPECT_TRUE(service->errors.empty());
  EXPECT_FALSE(quit);
}

TEST_F(Connection, AUserAlreadyInMediaWithNoServerLeftQuits) {
  auto s = StartSim();
  s->SetLoginResult(5);
  ConnectTo("127.0.0.1", std::to_string(s->Port()));
  ASSERT_TRUE(Pump([&] { return quit; }));
  EXPECT_TRUE(ShowedError(kMediaFailure));
}

TEST_F(Connection, GivesUpAfterThreeRefusalsOrWhenNoServerIsLeft) {
  struct Case {
    const char* what;
    size_t refusing;
    size_t total;
  };
  for (const Case& c : {Case{"five servers, the fourth would answer", 3, 5}, Case{"two servers", 2, 2}}) {
    SCOPED_TRACE(c.what);
    std::vector<std::unique_ptr<ChannelSim>> sims;
    for (size_t i = 0; i < c.total; ++i)
      sims.push_back(StartSim(i < c.refusing ? Fault::kRefuse : Fault::kNone));
    ResetService();
    ConnectTo(Addresses(c.total), Ports(sims));
    ASSERT_TRUE(Pump([&] { return quit; }));
    EXPECT_TRUE(ShowedError(kNetworkFailure));
    for (size_t i = c.refusing; i < c.total; ++i) EXPECT_EQ(sims[i]->Connections(), 0) << i;
  }
}

TEST_F(Connection, AServerListHandedOverAgainStartsAtItsFirstServer) {
  auto first = StartSim();
  LogIn(*first);
  auto second = StartSim();
  ConnectTo("127.0.0.1", std::to_string(second->Port()));
  ASSERT_TRUE(Pump([&] { return LoginCount(*second) == 1; }));
  EXPECT_FALSE(quit);
}

TEST_F(Connection, AnUnansweredConnectFailsAfterThirtySecondsAndTheNextServerIsTried) {
  std::vector<std::unique_ptr<ChannelSim>> sims;
  sims.push_back(StartSim(Fault::kUnanswered));
  sims.push_back(StartSim());
  ConnectTo(Addresses(2), Ports(sims));
  platform::AdvanceClockForTesting(CNetConnector::kConnectTimeoutMs - 1000);
  Pump([] { return false; }, 50);
  EXPECT_EQ(LoginCount(*sims[1]), 0u);
  platform::AdvanceClockForTesting(1000);
  ASSERT_TRUE(Pump([&] { return LoginCount(*sims[1]) == 1; }));
}

TEST_F(Connection, RefusedReconnectsSpendTheBudgetAndEndTheProgram) {
  auto s = StartSim();
  LogIn(*s);
  s->SetFault(Fault::kRefuse);
  s->DropConnections();
  ASSERT_TRUE(Pump([&] { return quit; }));
  EXPECT_EQ(service->GetConnector().GetState(), kConnectorExhausted);
  EXPECT_EQ(service->GetConnector().GetConsecutiveFailures(), 2u);
  EXPECT_TRUE(service->errors.empty());  // the idle handler's own end, not a failed first connect
}

TEST_F(Connection, AHangingReconnectFailsAfterFifteenSeconds) {
  auto s = StartSim();
  LogIn(*s);
  s->SetFault(Fault::kUnanswered);
  s->DropConnections();
  ASSERT_TRUE(Pump([&] { return service->GetConnector().GetState() == kConnectorReconnecting; }));
  platform::AdvanceClockForTesting(CNetConnector::kReconnectTimeoutMs - 1000);
  Pump([] { return false; }, 50);
  EXPECT_EQ(service->GetConnector().GetConsecutiveFailures(), 0u);
  platform::AdvanceClockForTesting(1000);
  ASSERT_TRUE(Pump([&] { return service->GetConnector().GetConsecutiveFailures() == 1; }));
}

// A reconnect attempt whose socket ends before the attempt is judged still fails at its time-out
// and counts against the budget: the attempt is neither stranded nor taken for a loss to drain.
TEST_F(Connection, AReconnectAttemptThatEndsAtOnceStillFailsAtItsTimeOut) {
  auto s = StartSim();
  LogIn(*s);
  s->SetFault(Fault::kUnanswered);
  s->DropConnections();
  ASSERT_TRUE(Pump([&] { return service->GetConnector().GetState() == kConnectorReconnecting; }));
  SendMessageW(frame->m_hWnd, WM_NET_CONNECTION_LOST, service->GetReader().GetSerial(), 0);
  EXPECT_EQ(service->ActOnLoss(), LinkState::kConnecting);
  platform::AdvanceClockForTesting(CNetConnector::kReconnectTimeoutMs);
  ASSERT_TRUE(Pump([&] { return service->GetConnector().GetConsecutiveFailures() == 1; }));
  EXPECT_EQ(service->GetLinkState(), LinkState::kWaitingToRetry);
  EXPECT_FALSE(quit);
}

TEST_F(Connection, UnusableServerEntriesAreSkippedAndAListWithoutOneEndsLikeNoServer) {
  auto s = StartSim();
  ConnectTo("127.0.0.1:127.0.0.1", "70000:" + std::to_string(s->Port()));
  ASSERT_TRUE(Pump([&] { return LoginCount(*s) == 1; }));

  for (auto [addresses, ports] : {std::pair{"", "8000"}, {"127.0.0.1", ""}, {"127.0.0.1", "0"}}) {
    SCOPED_TRACE(std::string(addresses) + " / " + ports);
    ResetService();
    ConnectTo(addresses, ports);
    ASSERT_TRUE(Pump([&] { return quit; }));
    EXPECT_TRUE(ShowedError(kNetworkFailure));
  }
}

TEST_F(Connection, ServerFaultsNeverCrashAndLeaveTheConnectionUsable) {
  {
    SCOPED_TRACE("one byte at a time");
    auto s = StartSim(Fault::kTrickle);
    LogIn(*s);
  }
  {
    SCOPED_TRACE("a reply cut in the middle: the next connection starts clean");
    ResetService();
    me->m_dwMediaReconnKey = 0;
    auto s = StartSim(Fault::kDropMidFrame);
    ConnectTo("127.0.0.1", std::to_string(s->Port()));
    ASSERT_TRUE(Pump([&] { return LoginCount(*s) == 1; }));
    s->SetFault(Fault::kNone);
    ASSERT_TRUE(
        Pump([&] { return !s->ReplyKeys().empty() && me->m_dwMediaReconnKey == s->ReplyKeys().back(); }));
    EXPECT_EQ(s->Logins()[1].reconnKey, 0u);  // the cut reply was never taken
  }
  {
    SCOPED_TRACE("a payload that is no message is dropped, the connection stays");
    ResetService();
    me->m_dwMediaReconnKey = 0;
    auto s = StartSim(Fault::kGarbagePayload);
    ConnectTo("127.0.0.1", std::to_string(s->Port()));
    ASSERT_TRUE(Pump([&] { return LoginCount(*s) == 1; }));
    s->SetFault(Fault::kNone);
    s->SendPayload(std::string("\x08\x84\x40", 3));  // a well-formed message after the garbage
    ASSERT_TRUE(Pump([&] { return !Dispatched().empty(); }));
    EXPECT_EQ(Dispatched().size(), 1u);
    EXPECT_EQ(service->GetSocketState(), kSocketConnected);
    EXPECT_FALSE(quit);
  }
  {
    SCOPED_TRACE("an oversized frame ends the connection and a reconnect follows");
    ResetService();
    auto s = StartSim(Fault::kOversizedFrame);
    ConnectTo("127.0.0.1", std::to_string(s->Port()));
    // Every login is answered oversized and each loss reconnects at once, so more connections may
    // follow by the time the second login is seen: each login came on a connection of its own.
    ASSERT_TRUE(Pump([&] { return LoginCount(*s) >= 2; }));
    EXPECT_GE(s->Connections(), 2);
  }
}

TEST_F(Connection, SendWritesOneFrameAndASendThatTimesOutDropsTheConnection) {
  auto s = StartSim();
  LogIn(*s);
  BaseMsg leave;
  leave.set_msg(eRequestLeaveKChannel);
  EXPECT_TRUE(service->SendProtoMessage(leave));
  ASSERT_TRUE(Pump([&] { return s->MessageIds() == std::vector<uint32_t>{eRequestLeaveKChannel}; }));
  // A message of the largest size goes; one a byte larger is not sent at all.
  KChannelMsg::RequestPublicChatKChannel chat;
  chat.set_msg(eRequestPublicChatKChannel);
  for (size_t n = CClientNetService::kMaxMessageSize - 8;
       chat.ByteSizeLong() < CClientNetService::kMaxMessageSize;)
    chat.set_text(std::string(++n, 'x'));
  ASSERT_EQ(chat.ByteSizeLong(), CClientNetService::kMaxMessageSize);
  EXPECT_TRUE(service->SendProtoMessage(chat));
  chat.set_text(chat.text() + "x");
  EXPECT_FALSE(service->SendProtoMessage(chat));
  EXPECT_TRUE(service->SendProtoMessage(leave));
  const std::vector<uint32_t> sent{eRequestLeaveKChannel, eRequestPublicChatKChannel, eRequestLeaveKChannel};
  ASSERT_TRUE(Pump([&] { return s->MessageIds().size() >= sent.size(); }));
  EXPECT_EQ(s->MessageIds(), sent);
  // A peer that takes the connection and never reads.
  LoopbackListener stalled;
  ResetService();
  CTCPSocket& socket = service->GetConnector().GetSocket();
  socket.SetBufferSizes(4096, 4096);
  socket.SetSendTimeout(100);
  ConnectTo("127.0.0.1", std::to_string(stalled.Port()));
  ASSERT_TRUE(Pump([&] { return service->GetSocketState() == kSocketConnected; }));
  const std::string big(4 << 20, 'x');
  EXPECT_FALSE(service->Send(big.data(), static_cast<uint32_t>(big.size())));
  // The receive thread sees the end of the connection.
  ASSERT_TRUE(Pump([&] { return service->GetConnector().GetState() == kConnectorReconnecting; }));
}

// The server sends a backlog (numbered chats, then a kick) and drops the connection while the UI is
// too busy to look; the receive thread has read it all before the UI turns again.
class LostWithBacklog : public Connection {
 protected:
  static constexpr int kChats = 2000;

  void SetUp() override {
    Connection::SetUp();
    roomHandlers.after = [this](const std::string& name) {
      if (name == "OnNotifyPublicChat") ++chats_;
    };
  }

  void LoseConnectionWithBacklog(ChannelSim& s) {
    for (int i = 0; i < kChats; ++i) s.SendPayload(Chat(i));
    s.SendPayload(Kick());
    s.DropConnections();
    ASSERT_TRUE(WaitBusy([&] { return service->GetSocketState() == kSocketClosed; }));
  }

  // The chats handled, in order, and whether the kick came after all of them.
  void ExpectAllHandledThenTheKick() {
    std::vector<std::string> order;
    for (const HandlerCall& c : calls)
      if (c.name == "OnNotifyPublicChat" || c.name == "OnNotifyKickUserWithTime") order.push_back(c.payload);
    ASSERT_EQ(order.size(), static_cast<size_t>(kChats) + 1);
    for (int i = 0; i < kChats; ++i) ASSERT_EQ(order[i], Chat(i)) << i;
    EXPECT_EQ(order.back(), Kick());
  }

  std::atomic<int> chats_{0};
};

TEST_F(LostWithBacklog, ARefusedReconnectComesAfterEverythingTheConnectionReceived) {
  auto s = StartSim();
  LogIn(*s);
  s->SetFault(Fault::kRefuse);
  LoseConnectionWithBacklog(*s);
  ASSERT_TRUE(Pump([&] { return quit; }, 60000));
  ExpectAllHandledThenTheKick();
  EXPECT_EQ(service->GetConnector().GetState(), kConnectorExhausted);
}

TEST_F(LostWithBacklog, AnAcceptedReconnectLogsInOnlyOnceTheBacklogIsHandled) {
  auto s = StartSim();
  std::vector<int> handledAtLogin;  // filled on the server's thread, read once it has logged twice
  s->SetEventSink([&](const std::string& line) {
    if (line.rfind("login userid=", 0) == 0) handledAtLogin.push_back(chats_.load());
  });
  LogIn(*s);
  LoseConnectionWithBacklog(*s);
  ASSERT_TRUE(Pump([&] { return LoginCount(*s) == 2; }, 60000));
  ASSERT_EQ(handledAtLogin.size(), 2u);
  EXPECT_EQ(handledAtLogin[1], kChats);
  ExpectAllHandledThenTheKick();
  s->SetEventSink(nullptr);
}

TEST_F(Connection, AShortOutageIsRiddenOutWithinTheBudget) {
  auto s = StartSim();
  LogIn(*s);
  s->SetFault(Fault::kRefuse);
  s->DropConnections();
  // The server is back 300 ms after it went.
  std::thread back([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    s->SetFault(Fault::kNone);
  });
  const bool loggedIn = Pump([&] { return LoginCount(*s) == 2 || quit; }, 60000);
  back.join();
  ASSERT_TRUE(loggedIn);
  EXPECT_FALSE(quit);
  EXPECT_EQ(LoginCount(*s), 2u);
  EXPECT_EQ(s->Logins()[1].reconnKey, s->ReplyKeys()[0]);
}

// The server's heart-beat needs no answer, so a server may never send one: its quiet room stays.
// A link is dead once a server whose pace is known (two heart-beats) falls silent, or a frame
// stops coming, on any server: it is dropped and the reconnect road taken.
TEST_F(Connection, AQuietRoomStaysWhileASilentOrStalledLinkIsDroppedAndReconnected) {
  enum class Then { kQuiet, kSilence, kLyingLength };
  struct Case {
    const char* what;
    Fault server;
    int echoed;  // beats answered before what follows
    Then then;
    int beatsSent;  // heart-beats the server gets before the beat that drops the link; 0: never dropped
  };
  const Case cases[] = {
      {"a server that never sends a heart-beat, quiet for 10 intervals", Fault::kNoEcho, 0, Then::kQuiet, 0},
      {"an echoing server falls silent", Fault::kNone, 2, Then::kSilence, 5},
      {"a length word claims 100 bytes and 9 come, no heart-beats", Fault::kNoEcho, 0, Then::kLyingLength, 3},
      // The answers to the later beats go into the frame that never ends: no whole frame comes, and
      // the server's pace is known from the two beats it answered.
      {"a length word claims 100 bytes after two answered beats", Fault::kNone, 2, Then::kLyingLength, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetService();
    me->m_dwMediaReconnKey = 0;
    auto s = StartSim(c.server);
    LogIn(*s);
    // The enter result follows the login reply: once it is handled the login's frames are all in.
    ASSERT_TRUE(Pump([&] {
      for (const HandlerCall& call : calls)
        if (call.name == "OnReturnEnter") return true;
      return false;
    }));
    SetTimer(frame->m_hWnd, IDT_HEARTBEAT, 10000, nullptr);  // as the room window does once entered
    auto progress = [&] { return service->GetReader().GetProgress(); };
    int beat = 0;
    for (; beat < c.echoed; ++beat) {
      platform::AdvanceClockForTesting(10000);
      ASSERT_TRUE(Pump([&] { return progress().heartbeats == static_cast<uint64_t>(beat) + 1; }));
    }
    if (c.then == Then::kSilence) s->SetFault(Fault::kSilent);
    if (c.then == Then::kLyingLength) {
      s->SendRaw(std::string("\x64\x00\x00\x00", 4) + std::string(9, '\x08'));
      ASSERT_TRUE(Pump([&] { return progress().unfinished; }));
    }
    const int kept = c.beatsSent ? c.beatsSent : 10;
    for (++beat; beat <= kept; ++beat) {
      platform::AdvanceClockForTesting(10000);
      ASSERT_TRUE(Pump([&] { return s->Heartbeats() == beat; })) << beat;
      EXPECT_EQ(LoginCount(*s), 1u) << beat;
    }
    if (!c.beatsSent) {
      EXPECT_EQ(service->GetSocketState(), kSocketConnected);
      EXPECT_EQ(s->Connections(), 1);
      // A peer gone without a word is still noticed, at the socket: unacknowledged data or
      // unanswered keep-alive probes end the connection.
      const winsock::SOCKET handle = service->GetConnector().GetSocket().GetHandle();
      auto option = [&](int level, int name) {
        int value = -1, size = sizeof value;
        EXPECT_EQ(winsock::getsockopt(handle, level, name, reinterpret_cast<char*>(&value), &size), 0);
        return value;
      };
      EXPECT_EQ(option(winsock::SOL_SOCKET, winsock::SO_KEEPALIVE), 1);
      EXPECT_EQ(option(winsock::IPPROTO_TCP, winsock::TCP_MAXRT), CTCPSocket::kUnacknowledgedLimitS);
      EXPECT_EQ(option(winsock::IPPROTO_TCP, winsock::TCP_KEEPALIVE), CTCPSocket::kKeepAliveIdleS);
      EXPECT_EQ(option(winsock::IPPROTO_TCP, winsock::TCP_KEEPCNT), CTCPSocket::kKeepAliveProbes);
    } else {
      s->SetFault(Fault::kNone);  // the server answers again: only the reconnect finds it
      platform::AdvanceClockForTesting(10000);
      ASSERT_TRUE(
          Pump([&] { return s->ReplyKeys().size() == 2 && me->m_dwMediaReconnKey == s->ReplyKeys()[1]; }));
      EXPECT_EQ(s->Heartbeats(), c.beatsSent);  // the beat that dropped the link sent nothing
      EXPECT_EQ(s->Logins()[1].reconnKey, s->ReplyKeys()[0]);
    }
    EXPECT_FALSE(quit);
    KillTimer(frame->m_hWnd, IDT_HEARTBEAT);
  }
}

// A reconnect whose connect is never answered (a server host down or firewalled) leaves the UI
// thread free: the heart-beats due meanwhile fail at once, each attempt ends on its time-out, and
// its connect error is logged once, not at every poll.
TEST_F(Connection, AReconnectToAServerThatNeverAnswersLeavesTheUiAnswering) {
  // Generous beside the milliseconds an answer takes, far below the system's connect time-out.
  constexpr std::chrono::seconds kProbeCeiling{5};
  auto s = StartSim();
  LogIn(*s);
  SetTimer(frame->m_hWnd, IDT_HEARTBEAT, 10000, nullptr);  // as the room window does once entered
  const orvanta_test::LogTail log;
  UiProbe probe(frame->m_hWnd);
  s->SetFault(Fault::kUnanswered);
  s->DropConnections();
  CNetConnector& connector = service->GetConnector();
  // Turns the loop until `done` holds and a few more records were answered: the connect is polled
  // many times meanwhile.
  auto serve = [&](const std::function<bool()>& done) {
    const int from = probe.Answered();
    return Pump([&] { return done() && probe.Answered() >= from + 5; });
  };
  for (uint32_t attempt = 1; attempt <= CNetConnector::kReconnectBudget; ++attempt) {
    SCOPED_TRACE(attempt);
    ASSERT_TRUE(serve([&] { return connector.GetState() == kConnectorReconnecting; }));
    // A heart-beat falls due while the connect waits, and fails at once.
    auto failedBeats = [&] { return Count(log.Text(), "video netservice send client heart msg failed"); };
    const size_t failedBefore = failedBeats();
    platform::AdvanceClockForTesting(10000);
    ASSERT_TRUE(serve([&] { return failedBeats() > failedBefore; }));
    platform::AdvanceClockForTesting(CNetConnector::kReconnectTimeoutMs - 10000);
    ASSERT_TRUE(serve([&] { return connector.GetConsecutiveFailures() == attempt; }));
    platform::AdvanceClockForTesting(CNetConnector::kReconnectSpacingMs);
  }
  ASSERT_TRUE(Pump([&] { return quit; }));
  EXPECT_EQ(connector.GetState(), kConnectorExhausted);
  probe.Stop();
  ASSERT_TRUE(Pump([&] { return probe.Stopped(); }));
  EXPECT_LT(probe.Longest(), kProbeCeiling);
  EXPECT_EQ(Count(log.Text(), "socket connect error."), size_t{CNetConnector::kReconnectBudget});
  KillTimer(frame->m_hWnd, IDT_HEARTBEAT);
}

// A login reply of 5 moves to the next server while the older connection's payloads are still
// being handled: what their handlers send goes after the new connection's login, never before it.
TEST_F(Connection, WhatAnOlderConnectionsHandlersSendFollowsTheNextLogin) {
  std::vector<std::unique_ptr<ChannelSim>> sims;
  sims.push_back(StartSim());
  sims.push_back(StartSim());
  ConnectTo(Addresses(2), Ports(sims));
  ASSERT_TRUE(Pump([&] {
    for (const HandlerCall& call : calls)
      if (call.name == "OnReturnEnter") return true;
    return false;
  }));
  std::mutex mu;
  std::vector<std::string> events;  // the second server's, in order
  sims[1]->SetEventSink([&](const std::string& line) {
    std::lock_guard<std::mutex> lock(mu);
    events.push_back(line);
  });
  // Every chat handled sends a request, as a handler answering a message may.
  const auto route = service->GetRouter().On<KChannelMsg::NotifyPublicChatKChannel>([&](const auto&) {
    BaseMsg request;
    request.set_msg(eRequestPresentItemInfoListKChannel);
    service->SendProtoMessage(request);
  });
  // While the UI is busy, the first server answers a login again with 5 and sends chats behind it:
  // more than a few slices, so some are still queued when the next server is reached.
  constexpr int kChats = 3000;
  KChannelMediaMsg::ReturnLoginKMedia five;
  five.set_msg(eReturnLoginKMedia);
  five.set_retcode(KChannelMediaMsg::ONEUSER_ALREADY_IN_MEDIA);
  sims[0]->SendPayload(five.SerializeAsString());
  for (int i = 0; i < kChats; ++i) sims[0]->SendPayload(Chat(i));
  ASSERT_TRUE(WaitBusy([&] { return service->GetReceiveQueue().GetFill().records == kChats + 1; }));
  ASSERT_TRUE(Pump([&] { return LoginCount(*sims[1]) == 1 && !service->HoldsReceived(); }));
  ASSERT_TRUE(Pump([&] { return !sims[1]->MessageIds().empty(); }));
  sims[1]->SetEventSink(nullptr);
  auto first = [&](const std::string& start) {
    return std::find_if(events.begin(), events.end(),
                        [&](const std::string& e) { return e.rfind(start, 0) == 0; });
  };
  ASSERT_NE(first("login "), events.end());
  EXPECT_LT(first("login "), first("message ")) << "a request came before the login";
  EXPECT_FALSE(quit);
}

TEST(TcpSocket, ASendBeforeTheConnectionIsMadeFailsAtOnce) {
  auto unanswered = StartSim(Fault::kUnanswered);
  CTCPSocket socket;
  socket.SetNonBlocking(true);
  EXPECT_FALSE(socket.Connect("127.0.0.1", unanswered->Port(), true));
  EXPECT_EQ(socket.GetLastError(), winsock::WSAEWOULDBLOCK);
  // Waiting would last as long as the system tries the connect (minutes).
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(socket.Send("abc", 3), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(TcpSocket, WithoutASocketOrAnAddressNothingIsAttempted) {
  CTCPSocket socket;
  EXPECT_EQ(socket.Send("abc", 3), 0);  // no socket yet
  EXPECT_FALSE(socket.Connect("no-such-host.invalid", 80, true));
  EXPECT_EQ(socket.GetLastError(), winsock::WSAHOST_NOT_FOUND);
  EXPECT_EQ(socket.GetState(), kSocketNotConnected);
}

TEST(Winsock, AStartupOfferingLessThanVersionTwoFails) {
  winsock::SetHighestVersionForTesting(winsock::MAKEWORD(1, 1));
  EXPECT_FALSE(InitWinsock());
  winsock::SetHighestVersionForTesting(winsock::MAKEWORD(2, 2));
  EXPECT_TRUE(InitWinsock());
  CleanupWinsock();
}

TEST(ServerList, AddressesAndPortsAreCutAsTheRoomHandsThemOver) {
  EXPECT_EQ(SplitServerAddresses("1.2.3.4:5.6.7.8"), (std::vector<std::string>{"1.2.3.4", "5.6.7.8"}));
  EXPECT_EQ(SplitServerAddresses("1.2.3.4::5.6.7.8:"), (std::vector<std::string>{"1.2.3.4", "5.6.7.8"}));
  EXPECT_TRUE(SplitServerAddresses("").empty());
  EXPECT_EQ(ParsePortList("8000:9000"), (std::vector<int>{8000, 9000}));
  EXPECT_EQ(ParsePortList("80a90"), (std::vector<int>{80, 90}));
  EXPECT_EQ(ParsePortList("99999999999"), (std::vector<int>{2147483647}));  // saturates like the C run-time
}

}  // namespace
}  // namespace net_test
