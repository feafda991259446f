#include <gtest/gtest.h>

#include <fstream>

#include "orvanta/app/core/Crc32Checked.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/RandomSource.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/core/TimerManager.h"
#include "orvanta/app/host/ActivitySwitch.h"
#include "orvanta/app/host/HostRecord.h"
#include "orvanta/app/host/PembaClientWndMgr.h"
#include "orvanta/app/web/ObserverManage.h"
#include "platform/win/clock.h"
#include "testing/app_fixture.h"
#include "testing/recording_room.h"
#include "testing/scripted_random.h"

namespace {

using orvanta_test::DrainMessages;
using orvanta_test::FakeHost;
using orvanta_test::LogTail;
using orvanta_test::RecordingRoom;
using orvanta_test::RoomWindow;
using orvanta_test::Utf8;

// A 03 BB packet with the key and the value text at their offsets.
std::vector<uint8_t> KeyValuePacket(const std::string& key, const std::string& value) {
  std::vector<uint8_t> p(78 + value.size() + 1, 0);
  p[0] = 0x03;
  p[1] = 0xBB;
  memcpy(p.data() + 10, key.data(), std::min<size_t>(key.size(), 63));
  memcpy(p.data() + 78, value.data(), value.size());
  return p;
}

class ActivitySwitches : public ::testing::Test {
 protected:
  void SetUp() override { SetRoomServices(&room_); }
  void TearDown() override { SetRoomServices(nullptr); }
  void Feed(const std::string& value, const std::string& key = "actionType_keyvalue") {
    auto packet = KeyValuePacket(key, value);
    switches_.OnKeyValue(packet.data(), static_cast<uint32_t>(packet.size()));
  }
  RecordingRoom room_;
  RoomWindow window_;
  CActivitySwitch switches_;
};

TEST_F(ActivitySwitches, OnlyItemsFollowedByABlankCount) {
  Feed("hairy_crab:1");
  EXPECT_EQ(switches_.IsOpen(10), 0);
  EXPECT_TRUE(room_.calls.empty());
  Feed("HAIRY_crab:1 hairy_crab:1 ");  // names ignore case; the second finds nothing to change
  EXPECT_EQ(switches_.IsOpen(10), 1);
  EXPECT_EQ(room_.calls, std::vector<std::string>{"OnHairyCrabSwitchChanged"});
}

TEST_F(ActivitySwitches, ItemsThatAreNotNameColonDigitAreSkipped) {
  Feed("fans_task:2 fans_task:11 fans_task1 :1 ");
  EXPECT_TRUE(switches_.switches().empty());
  Feed("guard_list:0 ");  // never on, so it stays absent
  EXPECT_TRUE(switches_.switches().empty());
  EXPECT_TRUE(room_.calls.empty());
}

TEST_F(ActivitySwitches, EachSwitchTellsItsPanel) {
  Feed(
      "game_racing:1 game_pets:1 guard_list:1 double_button:1 fans_task:1 bonus_chat:1 bonus_button:1 "
      "rank_tab:1 "
      "lottery:1 festive_border:1 ");
  EXPECT_EQ(room_.calls, (std::vector<std::string>{
                             "RelayoutGameButtons", "RelayoutGameButtons", "UpdateGuardListVisibility",
                             "UpdateDoubleButton", "ShowFansTaskButton 1", "UpdateBonusButton",
                             "UpdateBonusButton", "SetActivityTabItem 102 1 " + Utf8("排行榜")}));
  EXPECT_EQ(switches_.IsOpen(24), 1);  // read when drawn, never announced
  room_.calls.clear();
  Feed("fans_task:0 ");
  EXPECT_EQ(room_.calls, std::vector<std::string>{"ShowFansTaskButton 0"});
}

TEST_F(ActivitySwitches, ThresholdsTakeTheLargestAndFallBackWhenAbsent) {
  Feed("rank_wealthlevel5:1 rank_wealthlevel3:1 rank_wealthstar2:1 rank_wealthstar9:0 ");
  EXPECT_EQ(switches_.m_dwWealthLevelThreshold, 5u);
  EXPECT_EQ(switches_.m_dwWealthStarThreshold, 2u);
  EXPECT_EQ(room_.calls, std::vector<std::string>{"RefreshWealthGatedPanels"});
  Feed("hairy_crab:1 ");
  EXPECT_EQ(switches_.m_dwWealthLevelThreshold, 0u);
  EXPECT_EQ(switches_.m_dwWealthStarThreshold, 0u);
  EXPECT_EQ(room_.calls.back(), "RefreshWealthGatedPanels");
  // Another key changes no switch but resets the thresholds.
  Feed("rank_wealthlevel5:1 ");
  room_.calls.clear();
  Feed("hairy_crab:0 ", "otherKey");
  EXPECT_EQ(switches_.IsOpen(10), 1);
  EXPECT_EQ(switches_.m_dwWealthLevelThreshold, 0u);
  EXPECT_EQ(room_.calls, std::vector<std::string>{"RefreshWealthGatedPanels"});
}

class ClientWindows : public ::testing::Test {
 protected:
  orvanta_test::ShellSingletons shell_;
  void SetUp() override { SetRoomServices(&room_); }
  void TearDown() override {
    CPembaClientWndMgr::GetInstance()->CloseClientWnd(0);
    SetRoomServices(nullptr);
  }
  RECT RectOf(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
  }
  RecordingRoom room_;
  RoomWindow window_;  // at 100,100 - 1100,800
};

TEST_F(ClientWindows, AreplacedByTypeRelativeToTheRoom) {
  auto& mgr = *CPembaClientWndMgr::GetInstance();
  FakeHost card, task, fans;
  MoveWindow(card.hwnd(), 0, 0, 200, 101, FALSE);
  EXPECT_TRUE(mgr.SetClientWnd(1, card.hwnd()));
  EXPECT_EQ(RectOf(card.hwnd()).left, 100 + (1000 - 200) / 2);
  EXPECT_EQ(RectOf(card.hwnd()).top, 100 + (700 - 101) / 2);
  EXPECT_TRUE(mgr.SetClientWnd(3, task.hwnd()));
  EXPECT_EQ(RectOf(task.hwnd()).left, 105);
  EXPECT_EQ(RectOf(task.hwnd()).top, 175);
  EXPECT_TRUE(IsWindowVisible(task.hwnd()));
  MoveWindow(fans.hwnd(), 1, 2, 10, 10, FALSE);
  EXPECT_TRUE(mgr.SetClientWnd(5, fans.hwnd()));
  EXPECT_EQ(RectOf(fans.hwnd()).left, 1);  // type 5 is never moved

  // The room moves; the windows follow; a window the host closed itself is forgotten.
  MoveWindow(window_.wnd().m_hWnd, 200, 300, 1000, 700, FALSE);
  task.Close();
  mgr.OnMainWndMove();
  EXPECT_EQ(RectOf(card.hwnd()).left, 200 + 400);
  EXPECT_EQ(mgr.windows().count(3), 0u);

  mgr.CloseClientWnd(5);
  EXPECT_FALSE(IsWindow(fans.hwnd()));  // WM_CLOSE reached it
  EXPECT_EQ(mgr.windows().count(5), 0u);
  EXPECT_TRUE(mgr.SetClientWnd(1, nullptr));  // a null handle forgets the type
  EXPECT_EQ(mgr.windows().count(1), 0u);
  EXPECT_TRUE(IsWindow(card.hwnd()));
}

TEST_F(ClientWindows, TypeTwoSitsAboveTheSceneButton) {
  room_.hasSceneButton = true;
  room_.sceneButton = RECT{300, 500, 340, 530};
  FakeHost popup;
  MoveWindow(popup.hwnd(), 0, 0, 50, 40, FALSE);
  CPembaClientWndMgr::GetInstance()->SetClientWnd(2, popup.hwnd());
  EXPECT_EQ(RectOf(popup.hwnd()).left, 100 + 300 - 30);
  EXPECT_EQ(RectOf(popup.hwnd()).top, 100 + 500 - 40);
}

// A timer receiver that counts and may do something when it fires.
struct Ticker : ITimerCallBack {
  std::vector<int> fired;
  std::function<void(int)> onFire;
  int OnTimer(UINT id) override {
    fired.push_back(static_cast<int>(id));
    if (onFire) onFire(static_cast<int>(id));
    return 0;
  }
};

class SoftTimers : public ::testing::Test {
 protected:
  platform::ScopedClockHoldForTesting hold_;
  orvanta_test::ShellSingletons shell_;
  void SetUp() override { Tick(0); }  // settle the manager's last tick
  void Tick(uint32_t ms) {
    platform::AdvanceClockForTesting(ms);
    CTimerManager::GetInstance()->OnTick();
  }
};

TEST_F(SoftTimers, FireWhenTheGatheredTimeExceedsTheIntervalKeepingTheRemainder) {
  Ticker t;
  CTimerManager::GetInstance()->SetTimer(&t, 1, 100, 0);
  for (int i = 0; i < 5; ++i) Tick(20);
  EXPECT_TRUE(t.fired.empty());  // 100 is not more than 100
  Tick(20);
  EXPECT_EQ(t.fired.size(), 1u);
  Tick(1000);  // a late tick fires once: 1,020 % 100 = 20 left over
  EXPECT_EQ(t.fired.size(), 2u);
  Tick(80);
  EXPECT_EQ(t.fired.size(), 2u);
  Tick(1);
  EXPECT_EQ(t.fired.size(), 3u);
  CTimerManager::GetInstance()->KillTimer(&t, 1);
}

TEST_F(SoftTimers, KilledTimersAreOnlyMarkedUntilTheNextTick) {
  Ticker a, b;
  LogTail log;
  CTimerManager::GetInstance()->SetTimer(&a, 1, 10, 0);
  EXPECT_FALSE(log.Contains(Utf8("间隔很短")));
  CTimerManager::GetInstance()->SetTimer(&a, 1, 10, 0);
  EXPECT_TRUE(log.Contains(Utf8("检测到间隔很短的定时器：nIDEvent=1，uElapse=10")));
  CTimerManager::GetInstance()->SetTimer(&b, 1, 10, 0);  // ids belong to their object
  // The first callback kills the second's timer: it is skipped in the same tick.
  a.onFire = [&](int) { CTimerManager::GetInstance()->KillTimer(&b, 1); };
  Tick(20);
  EXPECT_EQ(a.fired.size(), 1u);
  EXPECT_TRUE(b.fired.empty());
  EXPECT_EQ(CTimerManager::GetInstance()->entries().size(), 2u);  // still listed
  // Re-arming revives the same entry.
  a.onFire = nullptr;
  CTimerManager::GetInstance()->SetTimer(&b, 1, 10, 0);
  EXPECT_EQ(CTimerManager::GetInstance()->entries().size(), 2u);
  Tick(20);
  EXPECT_EQ(b.fired.size(), 1u);
  CTimerManager::GetInstance()->KillTimer(&a, -1);
  CTimerManager::GetInstance()->KillTimer(&b, -1);
  Tick(20);
  EXPECT_TRUE(CTimerManager::GetInstance()->entries().empty());
}

TEST_F(SoftTimers, ATimerArmedByACallbackIsNotAgedByThatTick) {
  // A retry that arms the next retry from its callback, and a later timer it re-arms.
  Ticker retry, later;
  int next = 1;
  retry.onFire = [&](int id) {
    CTimerManager::GetInstance()->KillTimer(&retry, id);  // a one-shot, as a timer observer's
    CTimerManager::GetInstance()->SetTimer(&retry, ++next, 3000, 1);
    CTimerManager::GetInstance()->SetTimer(&later, 1, 100, 0);
  };
  CTimerManager::GetInstance()->SetTimer(&retry, 1, 3000, 1);
  CTimerManager::GetInstance()->SetTimer(&later, 1, 100, 0);
  Tick(5000);  // a stall: the first retry fires, the timers it arms start from now
  EXPECT_EQ(retry.fired, std::vector<int>{1});
  EXPECT_TRUE(later.fired.empty());
  for (const TimerEntry& e : CTimerManager::GetInstance()->entries()) {
    if (e.bActive) {
      EXPECT_EQ(e.dwElapsed, 0u) << e.nId;
    }
  }
  Tick(100);
  EXPECT_TRUE(later.fired.empty());  // 100 is not more than 100
  Tick(2900);
  EXPECT_EQ(retry.fired, std::vector<int>{1});
  EXPECT_EQ(later.fired.size(), 1u);
  Tick(20);
  EXPECT_EQ(retry.fired, (std::vector<int>{1, 2}));
  CTimerManager::GetInstance()->KillTimer(&retry, -1);
  CTimerManager::GetInstance()->KillTimer(&later, -1);
}

// A callback that opens a pop-up's modal loop: the loop ticks the timers as the main frame does.
// The timer armed just before the loop and one that re-arms itself from its callback both keep
// firing inside it, and after it.
TEST_F(SoftTimers, AModalLoopOpenedByACallbackTicksTimersArmedBeforeItAndReArmedInIt) {
  Ticker opener, pending, blink;
  blink.onFire = [&](int id) { CTimerManager::GetInstance()->SetTimer(&blink, id, 100, 0); };
  size_t pendingInLoop = 0, blinkInLoop = 0;
  opener.onFire = [&](int id) {
    CTimerManager::GetInstance()->KillTimer(&opener, id);
    CTimerManager::GetInstance()->SetTimer(&pending, 1, 100, 0);
    const size_t blinkBefore = blink.fired.size();
    for (int i = 0; i < 30; ++i) Tick(20);
    pendingInLoop = pending.fired.size();
    blinkInLoop = blink.fired.size() - blinkBefore;
  };
  CTimerManager::GetInstance()->SetTimer(&blink, 1, 100, 0);
  CTimerManager::GetInstance()->SetTimer(&opener, 1, 100, 0);
  for (int i = 0; i < 6; ++i) Tick(20);
  ASSERT_EQ(opener.fired.size(), 1u);
  EXPECT_EQ(pendingInLoop, 5u);  // 600 ms: at 120 ms, then every 100 ms with the remainder kept
  EXPECT_EQ(blinkInLoop, 5u);    // every 120 ms, re-armed each time
  const size_t blinks = blink.fired.size(), pendings = pending.fired.size();
  for (int i = 0; i < 6; ++i) Tick(20);
  EXPECT_GT(blink.fired.size(), blinks);
  EXPECT_GT(pending.fired.size(), pendings);
  CTimerManager::GetInstance()->KillTimer(&blink, -1);
  CTimerManager::GetInstance()->KillTimer(&pending, -1);
}

TEST_F(SoftTimers, ADestroyedReceiverIsNeverCalled) {
  auto t = std::make_unique<Ticker>();
  Ticker* raw = t.get();
  CTimerManager::GetInstance()->SetTimer(raw, 1, 50, 0);
  CTimerManager::GetInstance()->SetTimer(raw, 2, 50, 0);
  t.reset();
  Tick(100);  // would crash on a freed receiver
  EXPECT_TRUE(CTimerManager::GetInstance()->entries().empty());
}

TEST(Observers, DeliverInEntryOrderAndNeverToRemovedEntries) {
  CObserverManage registry;
  std::vector<std::string> calls;
  const int event = registry.NextEventId();
  EXPECT_EQ(event, 0x11000001);
  int first = 0;
  first = registry.AddObserver(event, [&](int entry, int ok, const uint8_t*, unsigned long size) {
    calls.push_back("first " + std::to_string(ok) + " " + std::to_string(size));
    registry.RemoveObserver(event, entry);  // marks only; the walk goes on
    return true;
  });
  EXPECT_EQ(first, 2);
  registry.AddObserver(event, [&](int, int, const uint8_t*, unsigned long) {
    calls.push_back("second");
    return true;
  });
  registry.Notify(event, 1, nullptr, 3);
  registry.Notify(event, 0, nullptr, 0);
  registry.Notify(event + 1, 1, nullptr, 0);  // nobody registered
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1 3", "second", "second"}));
  // An entry that removes itself in its delivery goes once the delivery returns, and the event
  // with its last entry.
  registry.RemoveObserver(event, -1);
  EXPECT_EQ(registry.EventCount(), 0u);
  const int once = registry.NextEventId();
  registry.AddObserver(once, [&](int entry, int, const uint8_t*, unsigned long) {
    registry.RemoveObserver(once, entry);
    return true;
  });
  registry.Notify(once, 1, nullptr, 0);
  EXPECT_EQ(registry.EventCount(), 0u);
}

TEST(Observers, AnOwnerThatIsGoneIsNotCalledAndLeavesNoEvent) {
  platform::ScopedClockHoldForTesting hold;
  CObserverManage registry;
  int calls = 0;
  const int event = registry.NextEventId();
  {
    CObserverSet owner;
    owner.AddObserver(event, [&](int, int, const uint8_t*, unsigned long) { return ++calls, true; });
  }
  registry.Notify(event, 1, nullptr, 0);
  EXPECT_EQ(calls, 0);
  const int other = registry.NextEventId();
  CObserverSet owner;
  owner.AddObserver(other, [&](int, int, const uint8_t*, unsigned long) { return true; });
  owner.RemoveAllObservers();
  EXPECT_EQ(registry.EventCount(), 0u);  // removed outside a delivery: gone at once
}

namespace {

// The shell's software timers on the held clock, ticked as the main frame ticks them, beside an
// observer registry.
struct HeldTimers {
  HeldTimers() { CTimerManager::GetInstance()->OnTick(); }
  void Tick(uint32_t ms) {
    platform::AdvanceClockForTesting(ms);
    CTimerManager::GetInstance()->OnTick();
  }
  platform::ScopedClockHoldForTesting hold;
  orvanta_test::ShellSingletons shell;
  CObserverManage registry;
};

}  // namespace

TEST(Observers, TimerObserversFireEveryThreeSecondsOrOnce) {
  HeldTimers held;
  std::vector<int> repeating, once;
  CTimerObserver observer;
  const int r = observer.AddTimer(false, [&](int id) { repeating.push_back(id); });
  const int o = observer.AddTimer(true, [&](int id) { once.push_back(id); });
  held.Tick(3000);
  EXPECT_TRUE(repeating.empty());
  held.Tick(20);
  held.Tick(3000);
  held.Tick(20);
  EXPECT_EQ(repeating, (std::vector<int>{r, r}));
  EXPECT_EQ(once, std::vector<int>{o});
}

TEST(Observers, AOneShotTimerFiredOrKilledLeavesNoRegistration) {
  HeldTimers held;
  CObserverManage& registry = held.registry;
  std::vector<int> fired;
  CTimerObserver observer;
  const int repeating = observer.AddTimer(false, [&](int id) { fired.push_back(id); });
  const int fires = observer.AddTimer(true, [&](int id) { fired.push_back(id); });
  const int killed = observer.AddTimer(true, [&](int id) { fired.push_back(id); });
  observer.KillTimer(killed);
  EXPECT_EQ(observer.TimerCount(), 2u);
  held.Tick(3020);
  EXPECT_EQ(fired, (std::vector<int>{repeating, fires}));
  EXPECT_EQ(observer.TimerCount(), 1u);  // only the repeating one
  held.Tick(20);                         // the fired one-shot's timer entry is freed
  size_t timers = 0;
  for (const TimerEntry& e : CTimerManager::GetInstance()->entries()) timers += e.pCallBack == &observer;
  EXPECT_EQ(timers, 1u);
  // The registry lets go of both one-shots' events at its purge; the repeating one stays.
  platform::AdvanceClockForTesting(CObserverManage::kPurgeIntervalMs + 1);
  registry.Notify(repeating, 0, nullptr, 0);
  EXPECT_EQ(registry.EventCount(), 1u);
}

TEST(CheckCode, IsTheCrcOfUserSecondAndTheSharedConstant) {
  orvanta_test::ShellSingletons shell;
  CCrc32Checked_Manager* crc = CCrc32Checked_Manager::GetInstance();
  ASSERT_NE(crc, nullptr);
  EXPECT_EQ(crc->GetCheckCode(0, 12345), 0u);
  CSetupConfig* config = GetSetupConfig();
  uint8_t saved[kCheckKeyLength];
  memcpy(saved, config->byCheckKey, sizeof saved);
  memset(config->byCheckKey, 0, sizeof saved);
  // Reference: bitwise CRC-32 of user, second (little-endian) and 15 zero bytes.
  uint8_t bytes[23] = {0x11, 0x27, 0, 0, 0x40, 0xE2, 0x01, 0};
  uint32_t expected = 0xFFFFFFFFu;
  for (uint8_t b : bytes) {
    expected ^= b;
    for (int k = 0; k < 8; ++k) expected = (expected >> 1) ^ (0xEDB88320u & (0u - (expected & 1)));
  }
  EXPECT_EQ(crc->GetCheckCode(10001, 123456), ~expected);
  EXPECT_NE(crc->GetCheckCode(10001, 123456), crc->GetCheckCode(10001, 123457));
  memcpy(config->byCheckKey, saved, sizeof saved);
}

TEST(Settings, MissingFileGivesEmptyValuesAndLongOnesAreCut) {
  CSetupConfig missing;
  missing.Load(u"/nonexistent/Orvanta_setup.ini");
  EXPECT_STREQ(missing.BaseUrl, "");
  EXPECT_EQ(missing.bOpenSklAni, 0);
  EXPECT_EQ(missing.dwHttpLowSpeedSeconds, kDefaultHttpLowSpeedSeconds);
  EXPECT_EQ(missing.dwFilterStringMaxBytes, kDefaultFilterStringMaxBytes);

  const std::string path = "/tmp/orvanta_setup_" + std::to_string(getpid()) + ".ini";
  std::ofstream(path) << "[UrlSetup]\r\nBaseUrl=" << std::string(300, 'u') << "\r\nADUrl = http://x/ads \r\n"
                      << "[DirectSetup]\r\nbOpenSklAni=2\r\nCheckCodeKey=000102\r\n";
  CSetupConfig config;
  config.Load(platform::Utf8ToUtf16(path));
  EXPECT_EQ(strlen(config.BaseUrl), 259u);
  EXPECT_STREQ(config.ADUrl, "http://x/ads");
  EXPECT_EQ(config.bOpenSklAni, 1);
  EXPECT_EQ(config.byCheckKey[2], 2);
  unlink(path.c_str());
}

}  // namespace

namespace {

// Effects draw from one source: an installed one gives its numbers in range, and leaving restores
// the system's.
TEST(RandomSource, AnInstalledSourceGivesItsNumbersWithinTheRangeAsked) {
  IRandomSource* system = &RandomSource();
  {
    orvanta_test::ScriptedRandom script({0, 1, 2, 3, 7});
    EXPECT_EQ(&RandomSource(), &script);
    std::vector<int> drawn;
    for (int i = 0; i < 5; ++i) drawn.push_back(RandomBetween(3, 5));
    EXPECT_EQ(drawn, (std::vector<int>{3, 4, 5, 3, 4}));
    EXPECT_EQ(RandomBetween(5, 5), 5);
    EXPECT_EQ(RandomBetween(6, 2), 6);
    EXPECT_EQ(RandomSource().Below(0), 0u);
  }
  EXPECT_EQ(&RandomSource(), system);
  for (int i = 0; i < 100; ++i) {
    const int n = RandomBetween(-2, 2);
    EXPECT_TRUE(n >= -2 && n <= 2) << n;
  }
}

}  // namespace
