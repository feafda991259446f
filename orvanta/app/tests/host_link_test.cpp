/*
 * Checks the records exchanged between the program and the host window that started it, in both
 * directions. Outgoing tests call the typed senders and compare the bytes that land in the fake
 * host's record list. Incoming tests hand raw bytes to the record handler and compare the
 * resulting room calls, kept as strings, along with changes to the user and clock state. The host
 * window, the current user and the room services are shared state, so the fixture must put them in
 * place before a test sends or receives.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "orvanta/app/MainFrm.h"
#include "orvanta/app/OrvantaApp.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/host/ActivitySwitch.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/app/host/HostRecord.h"
#include "orvanta/app/host/PembaClientWndMgr.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "testing/app_fixture.h"
#include "testing/recording_room.h"

namespace {

using orvanta_test::DrainMessages;
using orvanta_test::FakeHost;
using orvanta_test::LogTail;
using orvanta_test::RecordingRoom;
using orvanta_test::RoomWindow;
using orvanta_test::Utf8;

// Reads two digits a step. At a space, the step back and the loop's += 2 add up to one character:
// in "0600 05" the space at index 4 gives 3, then 5, where the next pair starts. A lone last digit
// is dropped.
std::vector<uint8_t> Hex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    if (hex[i] == ' ') {
      --i;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// Members are built in the order declared, so the shell singletons exist before the application
// object and outlive it.
class HostLink : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.m_context.SetHostWindow(host_.hwnd());
    // 10001 is 0x2711, so in records this user shows up as the little-endian bytes 11 27 00 00.
    me_.m_dwUserId = 10001;
    SetRoomServices(&room_);
    // Tests read the result of DrainMessages as "a quit was asked for", so messages left over from
    // earlier work must go first.
    DrainMessages();
  }
  void TearDown() override {
    // The services pointer refers to a member of this fixture and must be cleared before room_ is
    // destroyed.
    SetRoomServices(nullptr);
    DrainMessages();
  }
  // Goes straight to the handler without a window message, so the effects are visible as soon as
  // it returns.
  void Receive(const std::vector<uint8_t>& record) {
    OnHostRecord(record.data(), static_cast<uint32_t>(record.size()));
  }

  orvanta_test::ShellSingletons shell_;
  COrvantaApp app_;
  FakeHost host_;
  CMainCharacter me_;
  CVideoChannelInfo channel_;
  CTimeCounter clock_;
  RecordingRoom room_;
};

TEST_F(HostLink, RegistrationSendsWindowsSubscriptionsAndTheSwitchQueryInOrder) {
  auto* frame = new CMainFrame;
  ASSERT_TRUE(frame->LoadFrame(128));
  app_.m_pMainWnd = frame;
  RegisterWithHost();
  ASSERT_EQ(host_.records.size(), 3u);

  // The writer puts its argument in front as a two-byte type; the 32-bit fields follow without
  // padding.
  HostRecordWriter registration(2);
  registration.U32(HandleToU32(frame->m_hWnd)).U32(0);
  EXPECT_EQ(host_.records[0], registration.bytes());
  // Type 6, a count of five, then five entries of five bytes. The bytes 4a 02, 4a 04 and ff 05
  // after 2441 are the same pairs that lead to room calls when type 8 records come in.
  EXPECT_EQ(host_.records[1], Hex("0600 05000000 03bb000001 2188000001 24414a0201 24414a0401 2441ff0501"));
  const auto& query = host_.records[2];
  // Ten bytes of header (type, a zero field, length 0x4a = 74) and 74 of payload: 2 + 4 bytes, a
  // 64-byte key and the 4-byte user id.
  ASSERT_EQ(query.size(), 84u);
  EXPECT_EQ(std::vector<uint8_t>(query.begin(), query.begin() + 16),
            Hex("0700 00000000 4a000000 03ba 00000000"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(query.data()) + 16), "actionType_keyvalue");
  // The key has 19 characters, so 45 zeros must fill its 64-byte field up to offset 80.
  EXPECT_EQ(std::vector<uint8_t>(query.begin() + 16 + 19, query.begin() + 80), std::vector<uint8_t>(45, 0));
  EXPECT_EQ(std::vector<uint8_t>(query.begin() + 80, query.end()), Hex("11270000"));  // user 10001
  frame->DestroyWindow();
  app_.m_pMainWnd = nullptr;
}

TEST_F(HostLink, TypedSendersLayTheirRecordsOutByteForByte) {
  const std::string forty(40, 'n');
  struct Case {
    std::function<void()> send;
    std::string expected;  // empty: nothing is sent
  };
  // A code record is type 1, a code and a value, ten bytes in all. In text records the length
  // counts the closing zero: "ab" is sent with 3, and a null text with 1 and a single zero byte.
  // User 0 produces no record.
  const Case cases[] = {
      {[] { SendHostUserClicked(0); }, ""},
      {[] { SendHostUserClicked(7); }, "0100 04000000 07000000"},
      {[] { SendHostCode(kCodeLeaving, 1); }, "0100 05000000 01000000"},
      {[] { SendHostText(6, nullptr, 0); }, "0e00 06000000 01000000 00"},
      {[] { SendHostText(1, "ab", 2); }, "0e00 01000000 03000000 6162 00"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    host_.records.clear();
    cases[i].send();
    if (cases[i].expected.empty()) {
      EXPECT_TRUE(host_.records.empty()) << i;
    } else {
      ASSERT_EQ(host_.records.size(), 1u) << i;
      EXPECT_EQ(host_.records[0], Hex(cases[i].expected)) << i;
    }
  }
  // Names are cut to 32 bytes and always end with a zero.
  host_.records.clear();
  // Each name takes 33 bytes, 32 for text and one for the zero, so a 40-character name loses its
  // last 8 and the short one is padded with zeros.
  SendHostGuardState(forty, "p");
  ASSERT_EQ(host_.records.size(), 1u);
  std::vector<uint8_t> guard = Hex("0c00");
  guard.insert(guard.end(), 32, 'n');
  guard.push_back(0);
  guard.push_back('p');
  guard.insert(guard.end(), 32, 0);
  EXPECT_EQ(host_.records[0], guard);

  host_.records.clear();
  SendHostGiftBroadcast(1, 2, 0x0102030405060708ull, forty, "b");
  ASSERT_EQ(host_.records.size(), 1u);
  const auto& gift = host_.records[0];
  // 2 + 4 + 4 + 8 bytes of numbers, then two 33-byte names: 18 + 66 = 84. The second name
  // therefore starts at 18 + 33 = 51.
  ASSERT_EQ(gift.size(), 84u);
  EXPECT_EQ(std::vector<uint8_t>(gift.begin(), gift.begin() + 18),
            Hex("1000 01000000 02000000 0807060504030201"));
  EXPECT_EQ(gift[18 + 31], 'n');
  EXPECT_EQ(gift[18 + 32], 0);
  EXPECT_EQ(gift[51], 'b');
}

TEST_F(HostLink, WithTheHostGoneNothingIsSentAndTheProgramQuits) {
  host_.Close();
  LogTail log;
  EXPECT_FALSE(SendToHost(Hex("0100 05000000 01000000").data(), 10));
  EXPECT_TRUE(log.Contains(Utf8("检测到Pemba主进程不存在，退出Orvanta")));
  EXPECT_TRUE(DrainMessages());
}

TEST_F(HostLink, AHostThatDoesNotAnswerInTimeMakesTheSendFail) {
  std::atomic<bool> done{false};
  HWND silent = nullptr;
  std::thread hung([&] {
    orvanta_test::FakeHost other;  // never pumps its queue
    silent = other.hwnd();
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  });
  while (!silent) std::this_thread::yield();
  // The window belongs to a thread that handles no messages, so a send to it can end only by its
  // timeout.
  app_.m_context.SetHostWindow(silent);
  std::thread clock([] {
    // The short real wait lets the send begin first. The test clock then jumps the whole timeout,
    // which spares the test from sitting it out.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    platform::AdvanceClockForTesting(kHostSendTimeoutMs);
  });
  LogTail log;
  EXPECT_FALSE(SendToHost(Hex("0100 04000000 07000000").data(), 10));
  EXPECT_TRUE(log.Contains(Utf8("毫秒内没有响应")));
  clock.join();
  // Released only after the send has failed, so the silent window exists for as long as the send
  // waits on it.
  done = true;
  hung.join();
}

TEST_F(HostLink, CodeRecordsSetTheClockAndAskForQuitting) {
  platform::AdvanceClockForTesting(5500);
  // Code 3 carries 0x3e8 = 1000. With 5.5 seconds on the clock the offset becomes 1000 - 5 = 995,
  // so elapsed time counts in whole seconds.
  Receive(Hex("0100 03000000 e8030000"));
  EXPECT_EQ(g_nServerTimeOffset, 995);
  EXPECT_FALSE(DrainMessages());
  Receive(Hex("0100 05000000 00000000"));
  EXPECT_TRUE(app_.m_context.m_bHostAskedQuit);
  EXPECT_TRUE(DrainMessages());
  Receive(Hex("0100 13000000 01000000"));  // no room window: nothing to show
  EXPECT_TRUE(room_.calls.empty());
}

TEST_F(HostLink, RecordsReachTheirReceiversOnlyWhileTheRoomExists) {
  RoomWindow roomWindow;
  // 777 is 0x309, the bytes 09 03 00 00 in the records below. A head image for this id also
  // reaches the singer's picture; other ids give only the general call.
  channel_.m_performer.id = 777;

  HostRecordWriter own(3);
  own.U32(10001)
      .U32(0)
      .U32(12345)
      .U32(0)
      .U32(1)
      .U32(9)
      .Text("..\\..\\head.zip", 65)
      .Text("nick", 33)
      .U16(2)
      .U32(99);
  // 2 for the type, six numbers (24), texts of 65 and 33, then 2 + 4: 130. A field of the wrong
  // width would show here before the values are compared.
  ASSERT_EQ(own.size(), 130);
  Receive(own.bytes());
  EXPECT_EQ(me_.m_dwCoin, 12345u);
  EXPECT_EQ(me_.m_wMemberLevel, 2u);
  EXPECT_EQ(me_.m_dwHostValue, 99u);
  ASSERT_EQ(room_.calls.size(), 4u);
  EXPECT_EQ(room_.calls[0], "UpdatePresentBalance");
  EXPECT_EQ(room_.calls[1], "SetOwnNickName nick");
  // Only the file's own name is joined to the user's folder.
  EXPECT_EQ(room_.calls[2],
            "SetOwnHeadImage 1 9 " + platform::Utf16ToUtf8(GetUserHeadDir(10001).str()) + "head.bmp");
  EXPECT_EQ(room_.calls[3], "UpdateThrowBonusBalance");

  room_.calls.clear();
  HostRecordWriter other(3);
  other.U32(5).U32(0).U32(1).U32(0).U32(0).U32(0).Text("", 65).Text("", 33).U16(3).U32(0);
  Receive(other.bytes());
  EXPECT_EQ(me_.m_dwCoin, 12345u);  // another user's balance is not ours
  EXPECT_EQ(me_.m_wMemberLevel, 3u);
  EXPECT_EQ(room_.calls.size(), 4u);

  struct Case {
    std::string record;
    std::vector<std::string> calls;
  };
  // In type 8 records the length covers what follows it: 0x0e = 14 is a two-byte id and three
  // 32-bit fields. In type 0d the count is checked against the bytes held: three entries of 8 need
  // 24, but only 8 are there. The 22 passed on equals the valid record's size, 2 + 4 + 2 * 8.
  const Case cases[] = {
      {"0500 09030000 01000000 05000000 612e626d7000",
       {"SetSingerHeadImage 1 5 a.bmp", "OnUserHeadImage 777 1 5 a.bmp"}},
      {"0500 01000000 00000000 05000000 6200", {"OnUserHeadImage 1 0 5 b"}},
      {"1400 05000000 01000000", {"UpdateUserMenu 5 1"}},
      {"0d00 02000000 01000000 02000000 03000000 04000000", {"ApplyPackageCounts 22"}},
      {"0d00 03000000 01000000 02000000", {}},  // claims more entries than it holds
      {"0300 11270000", {}},                    // too short to read
      {"0100 13000000 01000000", {"ShowFansTaskAnimation 1"}},
      {"0800 00000000 0e000000 2188 00000000 00000000 00000000", {"UpdateSceneItemsFromHost 14"}},
      {"0800 00000000 0e000000 2441 00000000 4a000000 02000000", {"OnHairyCrabRankList"}},
      {"0800 00000000 0e000000 2441 00000000 4a000000 04000000", {"OnHairyCrabCouponList"}},
      {"0800 00000000 0e000000 2441 00000000 ff000000 05000000", {"SetSceneItemTimeWindows"}},
      {"0800 00000000 0e000000 2441 00000000 4a000000 03000000", {}},
      {"0800 00000000 00000000 2188", {}},           // zero length
      {"0800 00000000 20000000 2188 00000000", {}},  // longer than the record
      {"0900 01000000", {}},                         // not a kind the program reads
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    room_.calls.clear();
    Receive(Hex(c.record));
    EXPECT_EQ(room_.calls, c.calls);
  }

  // The same kinds of record that produced calls above must now produce none.
  roomWindow.Close();
  room_.calls.clear();
  Receive(Hex("0500 09030000 01000000 05000000 6100"));
  Receive(Hex("1400 05000000 01000000"));
  Receive(Hex("0800 00000000 0e000000 2188 00000000 00000000 00000000"));
  EXPECT_TRUE(room_.calls.empty());
}

TEST_F(HostLink, WindowsNamedByTheHostMustBeTheHosts) {
  RoomWindow roomWindow;
  FakeHost hostCard;  // same process as the host window: accepted
  HostRecordWriter activity(11);
  activity.U32(HandleToU32(hostCard.hwnd()));
  Receive(activity.bytes());
  EXPECT_EQ(room_.calls, std::vector<std::string>{"ShowCommonActivity"});

  room_.calls.clear();
  // Only the host changes; the activity record still names the same window. Its rejection
  // therefore shows that the window's process is compared with the host's.
  app_.m_context.SetHostWindow(orvanta_test::StartPeerWindow());  // the host is now another process
  LogTail log;
  Receive(activity.bytes());
  EXPECT_TRUE(room_.calls.empty());
  EXPECT_TRUE(log.Contains(Utf8("不属于主程序")));
  HostRecordWriter placement(15);
  placement.U32(1).U32(HandleToU32(hostCard.hwnd()));
  Receive(placement.bytes());
  // A refused window must not be entered under its key in the manager's map either.
  EXPECT_EQ(CPembaClientWndMgr::GetInstance()->windows().count(1), 0u);
  orvanta_test::StopPeerWindow();
}

}  // namespace
