/*
 * Drives the race model without a window: a test view keeps a simulated clock and timers, and a
 * recording sink keeps the packets the model sends. The race tests feed in game states, tracks and
 * bets as the server would, advance the clock, then compare window state, checkpoints, timers and
 * packets. Order matters: 102 opens betting, and the track has to be there before 103 or the model
 * drops to idle. The last two tests check money conversion and hit testing without running a race.
 */
#include <gtest/gtest.h>

#include <memory>

#include "game/app/PembaUserInfo.h"
#include "game/race/CarGameGuaJiManager.h"
#include "game/race/Money.h"
#include "game/tests/race_fixture.h"

namespace {

// The model takes the view and the sink in its constructor, and the view gets the model's address
// once it exists. Both are declared before the model, so they are built first and outlive it.
class RaceTest : public ::testing::Test {
 protected:
  RaceTest() : race(view, &sink) { view.race = &race; }

  // Betting open with a track: the race of the next 103 can run.
  void OpenBettingWithTrack() {
    race.OnGameState(State(102));
    race.OnRaceTrack(SpreadTrack());
  }
  std::vector<std::string> SentHex() const {
    std::vector<std::string> out;
    for (auto& p : sink.sent) out.push_back(Hex(p));
    return out;
  }

  TestRaceView view;
  RecordingSink sink;
  CRaceModel race;
};

TEST_F(RaceTest, NormalRaceFollowsItsTimeline) {
  OpenBettingWithTrack();
  race.OnGameState(State(103));
  ASSERT_EQ(race.WindowState(), GAMEWND_STATE_RACE_READY);
  std::vector<std::pair<uint64_t, uint32_t>> checkpoints;
  uint64_t finishedAt = 0;
  // Records a checkpoint when it first appears or changes, so the list holds change times instead
  // of one entry per frame. The finish keeps just its first time.
  view.onTick = [&] {
    if (race.WindowState() < GAMEWND_STATE_RACING) return;
    if (checkpoints.empty() || checkpoints.back().second != race.m_dwCheckpoint)
      checkpoints.push_back({view.now, race.m_dwCheckpoint});
    if (race.m_dwFinished && !finishedAt) finishedAt = view.now;
  };
  view.StartTimer(GAMEWND_TIMER_FRAME, kFrameMs);
  view.Advance(30000);

  EXPECT_EQ(view.TimeOf(GAMEWND_STATE_RACING), 2400);  // four start-delay ticks of 600 ms
  // Racing starts on checkpoint 0 and moves on every 2000 ms up to 6, at 14400. The next tick, at
  // 16400, goes straight to 9.
  std::vector<std::pair<uint64_t, uint32_t>> expected{{2400, 0}};
  for (uint32_t c = 1; c <= 6; ++c) expected.push_back({2400 + 2000 * c, c});
  expected.push_back({2400 + 14000, 9});
  EXPECT_EQ(checkpoints, expected);
  ASSERT_GT(finishedAt, 16400u);
  EXPECT_EQ(view.TimeOf(GAMEWND_STATE_RACE_DONE), static_cast<int64_t>(finishedAt + 1500));
  // Every car stands where the track put it at the last checkpoint, inside the race area.
  for (int car = 0; car < 6; ++car)
    EXPECT_GE(race.m_carRects[car].left, view.raceArea.left + static_cast<int>(SpreadTrack().x[car][9]));
  EXPECT_EQ(race.m_places, (std::array<int, 3>{3, 1, 5}));
}

TEST_F(RaceTest, ResultMidRaceStillEndsTheRace) {
  OpenBettingWithTrack();
  race.OnGameState(State(103));
  view.StartTimer(GAMEWND_TIMER_FRAME, kFrameMs);
  view.Advance(6000);
  ASSERT_EQ(race.WindowState(), GAMEWND_STATE_RACING);
  // At 6000 ms the race is at checkpoint 1 (reached at 4400, the next due at 6400), so the result
  // has real distance to skip.
  race.OnGameState(State(104));  // jumps to the last checkpoint
  EXPECT_EQ(race.m_dwCheckpoint, 9u);
  view.Advance(8000);
  // The checkpoint timer stopped at 9 instead of counting past it.
  EXPECT_EQ(race.m_dwCheckpoint, 9u);
  EXPECT_EQ(view.timers.count(GAMEWND_TIMER_CHECKPOINT), 0u);
  EXPECT_EQ(race.WindowState(), GAMEWND_STATE_RACE_DONE);
  race.OnGameState(State(105));
  EXPECT_EQ(race.WindowState(), GAMEWND_STATE_ROUND_END);
}

TEST_F(RaceTest, NextRaceCountdownStartsFromItsFirstImage) {
  OpenBettingWithTrack();
  race.OnGameState(State(103));
  view.Advance(1300);  // two start-delay ticks
  race.OnGameState(State(0));
  view.Advance(700);  // timer 6 stops at its next tick, keeping three ticks
  EXPECT_EQ(view.timers.count(GAMEWND_TIMER_START_DELAY), 0u);
  OpenBettingWithTrack();
  const uint64_t start = view.now;
  race.OnGameState(State(103));
  // A carried-over count of three would start this race after one tick, 600 ms, instead of four.
  EXPECT_EQ(race.m_dwStartDelayTicks, 0u);
  view.Advance(2400);
  EXPECT_EQ(view.TimeOf(GAMEWND_STATE_RACING), static_cast<int64_t>(start + 2400));
}

// One row: the window state to start from, as its number, whether a track and a restored bet come
// before the race state, and the window state that should follow.
struct StateCase {
  const char* name;
  int from;
  bool track;
  bool restored;
  uint16_t raceState;
  int expected;
};

TEST_F(RaceTest, RaceStateAgainstWindowState) {
  const StateCase cases[] = {
      {"idle", 5, false, false, 0, GAMEWND_STATE_IDLE},
      {"prepare", 7, false, false, 101, GAMEWND_STATE_PREPARE},
      {"betting", 0, false, false, 102, GAMEWND_STATE_CHOOSING},
      {"betting after a restore keeps the bet", 0, false, true, 102, GAMEWND_STATE_BET_PLACED},
      {"race from choosing with a track", 2, true, false, 103, GAMEWND_STATE_RACE_READY},
      {"race from a placed bet with a track", 3, true, false, 103, GAMEWND_STATE_RACE_READY},
      {"race without a track", 2, false, false, 103, GAMEWND_STATE_IDLE},
      {"race while idle", 0, true, false, 103, GAMEWND_STATE_IDLE},
      {"result while racing", 5, false, false, 104, GAMEWND_STATE_RACING},
      {"result out of order", 4, false, false, 104, GAMEWND_STATE_IDLE},
      {"end after the race", 6, false, false, 105, GAMEWND_STATE_ROUND_END},
      {"end out of order", 5, false, false, 105, GAMEWND_STATE_IDLE},
      {"closed", 3, false, false, 1000, GAMEWND_STATE_CLOSED},
      {"unknown state changes nothing", 3, false, false, 7, GAMEWND_STATE_BET_PLACED},
  };
  // Each row gets its own view, sink and model, so a timer or track from one row cannot help the
  // next.
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestRaceView v;
    RecordingSink s;
    CRaceModel r(v, &s);
    v.race = &r;
    r.SetWindowState(c.from);
    if (c.track) r.OnRaceTrack(SpreadTrack());
    // The restored bet comes first, so 102 finds it and goes to the placed bet instead of a new
    // choice.
    if (c.restored) r.OnBetRestore({102, 2, 150});
    r.OnGameState(State(c.raceState, 20));
    EXPECT_EQ(r.WindowState(), c.expected);
    EXPECT_EQ(v.waitShown, c.raceState == 1000);
    // Every state re-arms the server watch.
    ASSERT_EQ(v.timers.count(GAMEWND_TIMER_SERVER_TIMEOUT), 1u);
    // The state names 20 s and the watch adds a margin of 10 s, hence 30000 ms.
    EXPECT_EQ(v.timers[GAMEWND_TIMER_SERVER_TIMEOUT].first, 30000u);
  }
}

TEST_F(RaceTest, BettingStartAsksForStatisticsAndCountdown) {
  race.OnGameState(State(102));
  EXPECT_EQ(SentHex(), (std::vector<std::string>{"242d000000000000000000000000a5000000",
                                                 "242b000000000000000000000000a5000000"}));
  sink.sent.clear();
  race.OnRaceTrack(SpreadTrack());
  race.OnGameState(State(103));
  EXPECT_EQ(SentHex(), (std::vector<std::string>{"2434000000000000000000000000a500000000"}));
}

TEST_F(RaceTest, SilentServerIsAskedFiftyTimesThenTheGameEnds) {
  race.OnGameState(State(0, 0));
  sink.sent.clear();
  // A time-out of 0 leaves just the 10 s margin, then every 15 s brings one request: the first at
  // 25 s, the fiftieth at 760 s. One more interval ends the game.
  view.Advance(10000 + 15000 * 50);
  EXPECT_EQ(sink.sent.size(), 50u);
  for (auto& p : sink.sent) EXPECT_EQ(Hex(p), "2435000000000000000000000000a500000001");
  EXPECT_EQ(view.exits, 0);
  view.Advance(15000);
  EXPECT_EQ(view.exits, 1);
}

TEST_F(RaceTest, StatePacketStopsTheRetries) {
  race.OnGameState(State(0, 20));
  // The watch runs out at 30 s and the first retry follows 15 s later, so 45 s gives a count of
  // exactly one.
  view.Advance(30000 + 15000);
  EXPECT_EQ(race.m_dwRetryCount, 1u);
  race.OnGameState(State(0, 20));
  EXPECT_EQ(race.m_dwRetryCount, 0u);
  EXPECT_EQ(view.timers.count(GAMEWND_TIMER_SERVER_RETRY), 0u);
  // A server's absurd time-out is capped at an hour.
  race.OnGameState(State(0, 0xFFFFFFFFu));
  // The cap applies to the seconds before the margin is added; the uncapped number times 1000
  // would not fit in 32 bits.
  EXPECT_EQ(view.timers[GAMEWND_TIMER_SERVER_TIMEOUT].first, 3600u * 1000 + 10000);
}

// Coins carry an extra 0.0001 above the exact amount. The way back drops whatever lies below a
// tenth of a coin: 2.99 gives 290 and 0.29 gives 20.
TEST(Money, Conversions) {
  EXPECT_FLOAT_EQ(HundredthsToCoins(150), 1.5001f);
  EXPECT_FLOAT_EQ(HundredthsToCoins(10), 0.1001f);
  const std::pair<float, uint32_t> cases[] = {
      {0.1f, 10}, {1.5f, 150}, {2.99f, 290}, {0.29f, 20}, {50.0f, 5000}};
  for (auto [coins, hundredths] : cases) EXPECT_EQ(CoinsToHundredths(coins), hundredths) << coins;
}

// The points sit on the edges: y 5 is above the rows, y 130 (20 + 110) is the first pixel of the
// second row and y 239 its last. At y 200, x 319 is still in the area but belongs to no car.
TEST(RaceHover, CarUnderThePoint) {
  const RECT area{0, 0, 320, 240};  // rows start 20 px down: 110 px each
  const struct {
    POINT pt;
    int car;
  } cases[] = {{{5, 5}, -1},  {{5, 25}, 0},    {{200, 25}, 1},   {{300, 100}, 2},
               {{5, 130}, 3}, {{150, 239}, 4}, {{319, 200}, -1}, {{330, 100}, -1}};
  for (auto& c : cases) EXPECT_EQ(CRaceModel::CarAtPoint(area, c.pt), c.car) << c.pt.x << "," << c.pt.y;
}

}  // namespace
