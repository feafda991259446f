/*
 * Drives betting through the model's chip, repeat and hang-up calls and through host packets, then
 * compares the packets caught by the sink, the boxes recorded by the view and the model's fields
 * with fixed values. The fixture opens betting and empties the sink before each test. Cars are
 * counted in two ways: the model and its packets start at 0, the hang-up manager's orders, choices
 * and results at 1, so its car 3 is index 2.
 */
#include <gtest/gtest.h>

#include <memory>

#include "game/app/PembaUserInfo.h"
#include "game/race/CarGameGuaJiManager.h"
#include "game/tests/race_fixture.h"

namespace {

class BettingTest : public ::testing::Test {
 protected:
  BettingTest() : race(view, &sink) {
    view.race = &race;
    CCarGameGuaJiManager::SetProgramFolderForTesting(folder.wide);
    // Starting hang-up reaches the model through this observer; with betting open, the bet goes
    // out inside the SetRunning call.
    manager.SetRunningObserver([this](bool) { race.OnHangUpStarted(); });
    race.OnGameState(State(102));
    sink.sent.clear();
  }

  ~BettingTest() override { CCarGameGuaJiManager::SetProgramFolderForTesting(u""); }

  // Members are built top down and destroyed bottom up, so the model, which holds on to the view
  // and the sink, comes last and goes first.
  TempFolder folder;
  TestRaceView view;
  RecordingSink sink;
  CPembaUserInfo user;
  CCarGameGuaJiManager manager;
  CRaceModel race;
};

TEST_F(BettingTest, ChipOnCarFourSendsTheBetThenAStatisticsRequest) {
  race.SetChip(10);
  race.OnHoverCar(4);
  race.BetWithChip();
  ASSERT_EQ(sink.sent.size(), 2u);
  EXPECT_EQ(Hex(sink.sent[0]), "2443" + std::string(32, '0') + "0400000a0000000300");
  EXPECT_EQ(Hex(sink.sent[1]), "242d00000000000000000000000000000000");
}

TEST_F(BettingTest, ClickWithoutAHoveredCarSendsNothing) {
  race.SetChip(100);
  race.ClearHover();
  race.BetWithChip();
  EXPECT_TRUE(sink.sent.empty());
}

TEST_F(BettingTest, EchoConfirmsOnlyTheBetCar) {
  race.SetChip(100);
  race.OnHoverCar(2);
  race.BetWithChip();
  race.OnBetEcho({4, 500});  // another car's echo
  EXPECT_EQ(race.m_nConfirmedCar, -1);
  race.OnBetEcho({2, 150});
  EXPECT_EQ(race.m_nConfirmedCar, 2);
  // 150 hundredths become 1.5 plus 0.0001; a plain 1.5 would fail this comparison.
  EXPECT_FLOAT_EQ(race.m_fStake, 1.5001f);
  race.OnBetEcho({9, 150});  // no such car
  EXPECT_EQ(race.m_nConfirmedCar, 2);
}

TEST_F(BettingTest, RepeatBetsLastRacesCarAndStake) {
  race.m_nLastRaceCar = 2;
  race.m_fLastRaceStake = 2.5f;
  race.RepeatLastBet();
  ASSERT_EQ(sink.sent.size(), 2u);
  // Skips 36 hex digits, the 18 bytes before the car; 2.5 coins are sent as 250 hundredths, 0xfa.
  EXPECT_EQ(Hex(sink.sent[0]).substr(36), "020000fa0000000300");
  sink.sent.clear();
  race.m_fLastRaceStake = 0.05f;
  race.RepeatLastBet();
  EXPECT_TRUE(sink.sent.empty());
}

struct CodeCase {
  LPARAM code;
  const char16_t* text;  // empty: no box
  int buttonSet;
};

// Codes 0 and 7 accept the bet. Code 10 lies past the last named code: it is refused as well, but
// has no text of its own.
const CodeCase kCodes[] = {
    {0, u"", 0},
    {1, u"Pemba币不足，请充值！", 4},
    {2, u"不是押注时间", 0},
    {3, u"错误的赛车ID", 0},
    {4, u"仅能押注一辆赛车", 0},
    {5, u"错误的Pemba币数", 0},
    {6, u"参与人数达到上限", 0},
    {7, u"", 0},
    {8, u"点击太快，请稍后再点击", 0},
    {9, u"未知错误", 0},
    {10, u"", 0},
};

TEST_F(BettingTest, ResultCodesByHand) {
  for (const CodeCase& c : kCodes) {
    SCOPED_TRACE(c.code);
    TestRaceView v;
    RecordingSink s;
    CRaceModel r(v, &s);
    v.race = &r;
    r.OnGameState(State(102));
    s.sent.clear();
    // The two cars differ so that a rollback shows: a refusal moves the bet car from 3 back to 1,
    // except code 1, which leaves it at 3.
    r.m_nBetCar = 3;
    r.m_nConfirmedCar = 1;
    v.boxAnswer = 1;
    r.OnBetResult(c.code == 7 ? 500 : 0, c.code);
    const bool accepted = c.code == 0 || c.code == 7;
    EXPECT_EQ(r.WindowState(), accepted ? GAMEWND_STATE_BET_PLACED : GAMEWND_STATE_CHOOSING);
    if (std::u16string(c.text).empty()) {
      EXPECT_TRUE(v.boxes.empty());
    } else {
      ASSERT_EQ(v.boxes.size(), 1u);
      EXPECT_EQ(v.boxes[0].first, c.text);
      EXPECT_EQ(v.boxes[0].second, c.buttonSet);
    }
    if (!accepted) {
      // A refusal shows the confirmed bet again; "no coins" forgets it.
      EXPECT_EQ(r.m_nConfirmedCar, c.code == 1 ? -1 : 1);
      EXPECT_EQ(r.m_nBetCar, c.code == 1 ? 3 : 1);
    }
    // Pressing "充值" asks the host to recharge.
    EXPECT_EQ(s.sent.size(), c.code == 1 ? 1u : 0u);
    if (c.code == 1) {
      EXPECT_EQ(Hex(s.sent[0]), "00060000000001000000");
    }
  }
  // A refusal while a box already holds the window shows nothing more.
  TestRaceView v;
  CRaceModel r(v, nullptr);
  v.enabled = false;
  r.OnBetResult(0, 8);
  EXPECT_TRUE(v.boxes.empty());
}

TEST_F(BettingTest, ResultCodesStopHangUp) {
  for (const CodeCase& c : kCodes) {
    if (c.code == 0 || c.code == 7) continue;
    SCOPED_TRACE(c.code);
    manager.SetStake(1.0f);
    manager.SetMode(5);
    manager.SetSpecifiedCar(2);
    ASSERT_TRUE(manager.SetRunning(true));
    view.boxes.clear();
    race.OnBetResult(0, c.code);
    EXPECT_FALSE(manager.IsRunning());
    ASSERT_EQ(view.boxes.size(), 1u);
    // During hang-up the reason follows a fixed stop text, so code 10 still opens a box, and code
    // 1 loses its recharge button.
    EXPECT_EQ(view.boxes[0].first, u"挂机失败，自动停止挂机！\r\n失败原因：" + std::u16string(c.text));
    EXPECT_EQ(view.boxes[0].second, 0);
  }
}

TEST_F(BettingTest, HangUpBetsAtBettingStartAndCountsItsRounds) {
  manager.SetStake(1.0f);
  manager.SetMode(6);
  manager.SetCustomOrder(u"31");
  ASSERT_TRUE(manager.SetRunning(true));  // betting is open: bets at once on car 3
  ASSERT_EQ(sink.sent.size(), 2u);
  EXPECT_EQ(Hex(sink.sent[0]).substr(36), "020000640000000300");
  // The race: car index 2 wins place 2 with 12.5 coins.
  race.OnRaceTrack(SpreadTrack());
  race.OnBetEcho({2, 100});
  race.OnGameState(State(103));
  race.OnOwnRaceResult({1250, 2});
  view.StartTimer(GAMEWND_TIMER_FRAME, kFrameMs);
  // At 20 ms a frame, 25 seconds leave room for 1250 frames, enough to bring the race to its end.
  view.Advance(25000);
  ASSERT_EQ(race.WindowState(), GAMEWND_STATE_RACE_DONE);
  GuaJiCarResult result;
  ASSERT_TRUE(manager.GetCarResult(3, &result));
  EXPECT_EQ(result.bets, 1u);
  EXPECT_FLOAT_EQ(result.winnings, 12.5001f);
  // The next betting start bets the next car of the order.
  sink.sent.clear();
  race.OnGameState(State(102));
  ASSERT_EQ(sink.sent.size(), 4u);
  // Two packets of the betting start come first; the bet then takes the order's second digit, car
  // 1, sent as index 0.
  EXPECT_EQ(Hex(sink.sent[2]).substr(36), "000000640000000300");
}

TEST_F(BettingTest, HangUpWithoutAUsableCarStops) {
  manager.SetStake(1.0f);
  manager.SetMode(6);
  manager.SetCustomOrder(u"8");
  // Returns true although hang-up is already off again: the bet tried inside the call finds no car
  // 8 among the six.
  ASSERT_TRUE(manager.SetRunning(true));
  EXPECT_FALSE(manager.IsRunning());
  EXPECT_TRUE(sink.sent.empty());
}

TEST_F(BettingTest, RestoredBetIsEchoedAndKeptThroughTheNextBettingStart) {
  race.OnBetRestore({102, 3, 500});
  EXPECT_EQ(race.WindowState(), GAMEWND_STATE_BET_PLACED);
  EXPECT_FALSE(race.CheckBetPlacedPaint());  // nothing confirmed yet: back to choosing
  race.OnBetRestore({102, 3, 500});
  race.OnBetEcho({3, 500});
  EXPECT_TRUE(race.CheckBetPlacedPaint());
  // A restored bet survives one betting start; the next one clears it and reopens choosing.
  race.OnGameState(State(102));
  EXPECT_EQ(race.WindowState(), GAMEWND_STATE_BET_PLACED);
  race.OnGameState(State(102));
  EXPECT_EQ(race.WindowState(), GAMEWND_STATE_CHOOSING);
  race.OnBetRestore({104, 3, 500});  // only a restore for betting counts
  EXPECT_EQ(race.WindowState(), GAMEWND_STATE_CHOOSING);
}

TEST_F(BettingTest, StatisticsPickMostAndFewestWinsCars) {
  hostpkt::CarStatsPacket stats;
  stats.chosen = {4, 1, 1, 7, 2, 3};
  stats.winsToday = {2, 5, 5, 0, 0, 1};
  race.OnCarStats(stats);
  EXPECT_EQ(race.m_dwChosenTotal, 18u);
  manager.SetMode(1);
  // Indexes 1 and 2 tie at 5 wins and the first is taken, which is car 2; below, indexes 3 and 4
  // tie at 0, giving car 4.
  EXPECT_EQ(manager.ChooseCar(), 2u);
  manager.SetMode(2);
  EXPECT_EQ(manager.ChooseCar(), 4u);
  race.OnRaceTrack(SpreadTrack());
  race.OnGameState(State(103));
  manager.SetMode(4);
  EXPECT_EQ(manager.ChooseCar(), 2u);  // least chosen, first of equals
}

}  // namespace
