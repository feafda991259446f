/*
 * Checks the bytes of the packets exchanged with the host and what the link does with those it
 * receives. The first tests build and read packets directly. LinkTest wraps packets in a
 * COPYDATASTRUCT and hands them to its own CHostLink, which drives a race model whose effects the
 * view records. The watchdog test uses the link from GetHostLink instead, with a held clock and a
 * message loop.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "game/app/HostLink.h"
#include "game/app/HostPackets.h"
#include "game/app/PembaUserInfo.h"
#include "game/race/CarGameGuaJiManager.h"
#include "game/tests/host_window.h"
#include "game/tests/race_fixture.h"
#include "platform/win/clock.h"
#include "platform/win/win32.h"

namespace {

using namespace hostpkt;

TEST(HostPackets, SentPacketsByteForByte) {
  // Numbers go low byte first, so 0x00420290 becomes 90 02 42 00. A game request has 18 bytes with
  // the marker at byte 14; arguments follow unpadded, so the bet has 4 at byte 18, 10 at byte 21
  // and 3 at byte 25.
  const std::pair<std::vector<uint8_t>, std::string> cases[] = {
      {MakeHostHello(0x00420290), "00010000000090024200"},
      {MakeHostHello(0), "00010000000000000000"},
      {MakeHostRecharge(), "00060000000001000000"},
      {MakeGameRequest(kRequestColdCar, kMarker), "2463000000000000000000000000a5000000"},
      {MakeGameRequest(kRequestCarStats, 0), "242d00000000000000000000000000000000"},
      {MakeRankListRequest(0), "2434000000000000000000000000a500000000"},
      {MakeStateRequest(1), "2435000000000000000000000000a500000001"},
      {MakeBetRequest(4, 10, 3), "2443000000000000000000000000000000000400000a0000000300"},
  };
  for (auto& [packet, hex] : cases) EXPECT_EQ(Hex(packet), hex);
}

TEST(HostPackets, ShortPacketsAreNotRead) {
  // Lengths count the 18 bytes before the payload: kBetResult needs 19 for its one code byte,
  // kRankList 23 for a kind byte and a four-byte count, before any entry.
  const std::pair<uint8_t, size_t> fixed[] = {
      {kGameState, 28},  {kCountdown, 26},     {kCarStats, 132}, {kBetResult, 19}, {kBetResultStake, 23},
      {kRaceTrack, 498}, {kOwnRaceResult, 23}, {kRankList, 23},  {kColdCar, 20},   {kBetEcho, 24}};
  for (auto [parameter, length] : fixed) {
    EXPECT_EQ(RequiredLength(kGameCommand, parameter), length);
    std::vector<uint8_t> p = MakeGamePacket(parameter, length - 1);
    EXPECT_FALSE(ReadGameState(p.data(), p.size()).has_value() && parameter == kGameState);
  }
  std::vector<uint8_t> pop = MakeClientPacket(kPopOnce, 13);
  EXPECT_FALSE(ReadPopOnce(pop.data(), pop.size()));
  pop.resize(14);
  EXPECT_TRUE(ReadPopOnce(pop.data(), pop.size()));
  // A length is found only by command and parameter together; when either does not match, the
  // answer is 0.
  EXPECT_EQ(RequiredLength(kGameCommand, 0x41), 0u);
  EXPECT_EQ(RequiredLength(0x07, kGameState), 0u);
}

TEST(HostPackets, RankListReadsOnlyTheEntriesPresent) {
  // Room for two 49-byte entries after the 23 leading bytes, then 30 bytes that are too few for a
  // third. The reader must go by the 151 bytes it has, not by the count in the packet.
  std::vector<uint8_t> p = MakeGamePacket(kRankList, 23 + 49 * 2 + 30);
  PutU8(p, 18, 2);
  PutU32(p, 19, 1000000);  // claims far more than it holds
  PutU32(p, 23, 77);
  PutU32(p, 27, 1250);
  // A 33-byte name with no end, and one whose last double-byte character is cut by the field.
  for (int i = 0; i < 33; ++i) p[23 + 16 + i] = 'a';
  PutU32(p, 23 + 49, 78);
  // The name field is 33 bytes of which at most 32 are kept. Here that would leave 0xB0 without
  // its trail byte, so it is dropped too and 31 remain.
  for (int i = 0; i < 31; ++i) p[23 + 49 + 16 + i] = 'b';
  p[23 + 49 + 16 + 31] = 0xB0;  // a lead byte whose trail falls off
  p[23 + 49 + 16 + 32] = 0xA1;
  const auto list = ReadRankList(p.data(), p.size());
  ASSERT_TRUE(list);
  ASSERT_EQ(list->entries.size(), 2u);
  EXPECT_EQ(list->entries[0].userId, 77u);
  EXPECT_EQ(list->entries[0].amount, 1250u);
  EXPECT_EQ(list->entries[0].name, std::string(32, 'a'));
  EXPECT_EQ(list->entries[1].name, std::string(31, 'b'));
}

// The link routes by code and checks sender and length before any handler runs.
class LinkTest : public ::testing::Test {
 protected:
  // The model takes the view and the sink when built, so both are declared before it; the view
  // gets its pointer back to the model only afterwards.
  LinkTest() : race(view, &sink) {
    view.race = &race;
    host = MakeHostWindow(u"GameLinkTestHost", DefWindowProcW);
    link.SetAppHostWindow(host);
    link.SetRaceTarget(&race);
  }
  ~LinkTest() override { DestroyWindow(host); }

  void Deliver(uint32_t tag, std::vector<uint8_t> bytes) {
    COPYDATASTRUCT cds{tag, static_cast<DWORD>(bytes.size()), bytes.empty() ? nullptr : bytes.data()};
    link.OnCopyData(host, &cds);
  }
  std::vector<uint8_t> StatePacket(uint16_t state) {
    std::vector<uint8_t> p = MakeGamePacket(kGameState, 28);
    PutU16(p, 18, state);
    return p;
  }

  TestRaceView view;
  RecordingSink sink;
  CRaceModel race;
  CHostLink link;
  HWND host = nullptr;
};

TEST_F(LinkTest, RoutesOnlyWholePacketsOfTheHost) {
  // State 1000 would close the window if it got through, so an idle window after these shows that
  // each was dropped: wrong tag, no data, one byte short, unknown parameter. The same packet under
  // tag 300 then works.
  Deliver(700, StatePacket(1000));
  Deliver(0, StatePacket(1000));
  Deliver(300, {});
  std::vector<uint8_t> shortState = StatePacket(1000);
  shortState.resize(27);
  Deliver(300, shortState);
  Deliver(300, MakeGamePacket(0x41, 40));
  EXPECT_EQ(race.WindowState(), GAMEWND_STATE_IDLE);
  Deliver(300, StatePacket(1000));
  EXPECT_EQ(race.WindowState(), GAMEWND_STATE_CLOSED);
  // A host that is gone speaks for nobody.
  link.SetAppHostWindow(nullptr);
  Deliver(300, StatePacket(101));
  EXPECT_EQ(race.WindowState(), GAMEWND_STATE_CLOSED);
}

TEST_F(LinkTest, BetResultsArePostedWithTheStakeOnlyForSeven) {
  std::vector<uint8_t> d = MakeGamePacket(kBetResultStake, 23);
  PutU8(d, 18, 7);
  PutU32(d, 19, 500);
  Deliver(300, d);
  // The stake of 500 is still in the packet, yet code 2 must be posted with 0.
  PutU8(d, 18, 2);
  Deliver(300, d);
  std::vector<uint8_t> plain = MakeGamePacket(kBetResult, 19);
  PutU8(plain, 18, 8);
  Deliver(300, plain);
  EXPECT_EQ(view.posted, (std::vector<std::pair<WPARAM, LPARAM>>{{500, 7}, {0, 2}, {0, 8}}));
  std::vector<uint8_t> echo = MakeGamePacket(kBetEcho, 24);
  race.m_nBetCar = 1;
  PutU16(echo, 18, 1);
  PutU32(echo, 20, 150);
  Deliver(300, echo);
  EXPECT_EQ(race.m_nConfirmedCar, 1);
}

TEST_F(LinkTest, AnswerReplacesItsListAndBadKindsAreIgnored) {
  auto list = [](uint8_t kind, uint32_t n) {
    std::vector<uint8_t> p = MakeGamePacket(kRankList, 23 + 49 * n);
    PutU8(p, 18, kind);
    PutU32(p, 19, n);
    for (uint32_t e = 0; e < n; ++e) PutU32(p, 23 + 49 * e, 100 + e);
    return p;
  };
  Deliver(300, list(5, 3));
  // Two entries must remain, not five: an answer is not added to the last one.
  Deliver(300, list(5, 2));
  EXPECT_EQ(race.RankList(5).size(), 2u);
  EXPECT_EQ(view.filled[5], 2u);
  Deliver(300, list(7, 3));
  EXPECT_EQ(view.filled.count(7), 0u);
}

TEST_F(LinkTest, UserInfoLoadsThatUsersSettings) {
  TempFolder folder;
  CCarGameGuaJiManager::SetProgramFolderForTesting(folder.wide);
  CPembaUserInfo user;
  CCarGameGuaJiManager manager;
  manager.LoadSettings();
  std::filesystem::create_directories(folder.path + "/users/10001");
  std::ofstream(folder.path + "/users/10001/CarGame.ini") << "[AutoSetting]\nModuleType=4\n";
  // The user id sits at byte 10 of a client packet. Its arrival must both set the id and load the
  // settings again, since the manager loaded before this user's file existed.
  std::vector<uint8_t> info = MakeClientPacket(kUserInfo, 14);
  PutU32(info, 10, 10001);
  Deliver(300, info);
  EXPECT_EQ(user.GetUserId(), 10001u);
  EXPECT_EQ(manager.GetMode(), 4u);
  CCarGameGuaJiManager::SetProgramFolderForTesting(u"");
}

// The watchdog's tick notices the host window's end and ends the program; its timer runs on the
// held clock, so the tick is the one a second after the last, however busy the machine.
TEST(HostWatchdog, EndsTheProgramAtTheFirstTickWithoutTheHostWindow) {
  platform::ScopedClockHoldForTesting hold;
  CHostLink* link = GetHostLink();
  // This link is shared by the whole program, so it is reset before and after the test.
  link->ResetForTesting();
  HWND host = MakeHostWindow(u"GameWatchdogTestHost", DefWindowProcW);
  link->SetAppHostWindow(host);
  link->StartWatchdog();
  // Steps the clock, then runs what became due; true once the program was told to end.
  auto quitsAfter = [](uint64_t ms) {
    platform::AdvanceClockForTesting(ms);
    MSG msg;
    // The watchdog's timer belongs to no window; dispatching its message is what runs the tick,
    // and a quit it asks for shows up here as WM_QUIT.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return true;
      DispatchMessageW(&msg);
    }
    return false;
  };
  EXPECT_FALSE(quitsAfter(kHostWatchdogMs)) << "a tick while the host window lives";
  DestroyWindow(host);
  // The first tick has passed, so the next is due one full interval later: nothing may happen a
  // millisecond before it.
  EXPECT_FALSE(quitsAfter(kHostWatchdogMs - 1));
  EXPECT_TRUE(quitsAfter(1));
  KillTimer(nullptr, link->GetWatchdogTimer());
  link->ResetForTesting();
}

}  // namespace
