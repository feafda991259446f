// The lucky door in the live room: the bag's tiers, blinking and hover looks, the performer check,
// the rob result's rows and window, and the eggs over the room with their rob requests.
#include <string>
#include <vector>

#include "BaseMsg.pb.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/core/TipsWnd.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/app/web/ObserverManage.h"
#include "orvanta/gifts/effects/EffectPlayWnd.h"
#include "orvanta/gifts/effects/FuLinMen_UIMgr.h"
#include "orvanta/gifts/events/FuLinMenMgrObj.h"
#include "orvanta/gifts/events/FuLinMenRobResultWnd.h"
#include "orvanta/gifts/events/tests/EventsTestSupport.h"
#include "platform/skin/skl_controls.h"
#include "platform/win/window.h"
#include "platform/win/wstr.h"
#include "testing/scripted_random.h"

namespace {

constexpr uint32_t kPerformer = 20001;
constexpr uint32_t kDoor = 2;

class LuckyDoor : public events_test::EventsRoom {
 protected:
  void SetUp() override {
    EventsRoom::SetUp();
    channel_.m_performer.id = kPerformer;
  }
  void TearDown() override {
    if (g_pFuLinMenRobResultWnd && g_pFuLinMenRobResultWnd->GetSafeHwnd())
      g_pFuLinMenRobResultWnd->DestroyWindow();
    if (g_pGuestAccountTips && g_pGuestAccountTips->GetSafeHwnd()) g_pGuestAccountTips->DestroyWindow();
    EventsRoom::TearDown();
  }
  CFuLinMenMgrObj& Door() { return room_->m_videoShow.GetLuckyDoor(); }
  void Notice(uint32_t percent, uint64_t channel = kPerformer) {
    KChannelMsg::NotifySingerFuLinMenInfo m;
    m.set_channelid(channel);
    m.set_precent(percent);
    m.set_door(static_cast<KChannelMsg::FULINMEN_TYPE>(kDoor));
    Door().OnNotifySingerFuLinMenInfo(m);
  }
  // The program folder's pictures, opened with the key of its settings.
  const bool keyed_ = (GetSetupConfig()->Load(GetExeDir() + u"../bin/Orvanta_setup.ini"), true);
  CRcDbManager store_{RcDbLocations{platform::NativePath((GetExeDir() + u"../bin/").str()), ""}};

  std::string Text(CSkinObjResBaseCom* control) {
    auto* text = dynamic_cast<CSKLTextControlCom*>(control);
    return text ? platform::Utf16ToUtf8(text->GetText()) : "?";
  }
};

TEST_F(LuckyDoor, TheBagShowsTheTierOfItsPercentageAndBlinksFromSeventy) {
  ASSERT_NE(Door().GetBag(), nullptr);
  EXPECT_FALSE(Door().GetBag()->IsVisible());
  struct Case {
    uint32_t percent;
    int normal, hover;
  } cases[] = {{0, 21, 22}, {24, 21, 22}, {25, 23, 24}, {49, 23, 24}, {50, 25, 26}, {69, 25, 26}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    Notice(c.percent);
    EXPECT_TRUE(Door().GetBag()->IsVisible());
    EXPECT_FALSE(Door().IsBlinking());
    EXPECT_EQ(Door().ShownImage(), c.normal);
    // The hover look, then the normal one again.
    Door().OnMouseEnter();
    EXPECT_EQ(Door().ShownImage(), c.hover);
    EXPECT_EQ(Door().OnMouseLeave(Door().GetBag()), 1);
    EXPECT_EQ(Door().ShownImage(), c.normal);
  }
  Notice(70);
  EXPECT_TRUE(Door().IsBlinking());
  EXPECT_EQ(Door().ShownImage(), 27);
  EXPECT_TRUE(TimerActive(&Door(), CFuLinMenMgrObj::kBlinkTimer));
  // The ticks are stepped by hand: under load the shared clock's real part would add ticks.
  const auto tick = [this] { EXPECT_EQ(Door().OnTimer(CFuLinMenMgrObj::kBlinkTimer), 1); };
  tick();
  EXPECT_EQ(Door().ShownImage(), 27);  // the first frame stays through the first tick
  tick();
  EXPECT_EQ(Door().ShownImage(), 29);
  tick();
  EXPECT_EQ(Door().ShownImage(), 27);
  // Hovering pauses the blinking on the hover picture; leaving lets it go on.
  Door().OnMouseEnter();
  EXPECT_EQ(Door().ShownImage(), 28);
  tick();
  tick();
  EXPECT_EQ(Door().ShownImage(), 28);
  Door().OnMouseLeave(Door().GetBag());
  tick();
  EXPECT_NE(Door().ShownImage(), 28);
  EXPECT_EQ(Door().OnMouseLeave(room_->m_videoShow.GetVideoCtrl()), 0);  // not the bag
  // The next notice below seventy stops it.
  Notice(30);
  EXPECT_FALSE(Door().IsBlinking());
  EXPECT_FALSE(TimerActive(&Door(), CFuLinMenMgrObj::kBlinkTimer));
  EXPECT_EQ(Door().ShownImage(), 23);
}

TEST_F(LuckyDoor, ANoticeForAnotherPerformerOrWithAHighWordHidesTheBag) {
  Notice(30);
  ASSERT_TRUE(Door().GetBag()->IsVisible());
  Notice(30, (1ull << 32) | kPerformer);
  EXPECT_FALSE(Door().GetBag()->IsVisible());
  Notice(30);
  Notice(30, kPerformer + 1);
  EXPECT_FALSE(Door().GetBag()->IsVisible());
}

TEST(LuckyDoorPrize, TheAnswerChoosesTheBackgroundAndTexts) {
  struct Case {
    uint32_t coin, keys, crystal, candy, extra, extraCount;
    std::u16string background;
    std::u16string promt1, promt2, promt3;
    bool noPrize;
  } cases[] = {
      {150, 0, 0, 3, 0, 0, u"BlessDoorNotify_BG12", u"", u"1.50", u"3", false},
      {150, 0, 0, 0, 0, 0, u"BlessDoorNotify_BG1", u"150", u"", u"", false},
      {205, 0, 7, 3, 0, 0, u"BlessDoorNotify_BG14", u"", u"2.05", u"7", false},
      {0, 4, 0, 3, 0, 0, u"BlessDoorNotify_BG11", u"", u"4", u"3", false},
      {0, 0, 0, 3, 1027, 2, u"BlessDoorNotify_BG9", u"", u"2", u"3", false},
      {0, 0, 0, 3, 1011, 2, u"BlessDoorNotify_BG10", u"", u"2", u"3", false},
      {0, 0, 0, 3, 1029, 2, u"BlessDoorNotify_BG15", u"", u"2", u"3", false},
      {0, 0, 0, 3, 1033, 2, u"BlessDoorNotify_BG13", u"", u"2", u"3", false},
      {0, 0, 0, 3, 1099, 2, u"BlessDoorNotify_BG4", u"3", u"", u"", false},
      {0, 5, 0, 0, 0, 0, u"BlessDoorNotify_BG2", u"5", u"", u"", false},
      // Counts past 2^31 print unsigned.
      {4294967295u, 0, 3000000000u, 3, 0, 0, u"BlessDoorNotify_BG14", u"", u"42949672.95", u"3000000000",
       false},
      {0, 0, 9, 0, 1027, 2, u"BlessDoorNotify_BG7", u"", u"", u"", true},
  };
  for (const Case& c : cases) {
    KChannelMsg::RtnRobFuLinMen a;
    a.set_coin(c.coin);
    a.set_keys(c.keys);
    a.set_crystal(c.crystal);
    a.set_candy(c.candy);
    a.set_extandid(c.extra);
    a.set_extandnum(c.extraCount);
    const FuLinMenPrize p = FuLinMenPrize::Of(a);
    SCOPED_TRACE(platform::Utf16ToUtf8(c.background));
    EXPECT_EQ(p.background, c.background);
    EXPECT_EQ(p.promt1.str(), c.promt1);
    EXPECT_EQ(p.promt2.str(), c.promt2);
    EXPECT_EQ(p.promt3.str(), c.promt3);
    EXPECT_EQ(p.noPrize, c.noPrize);
  }
}

TEST_F(LuckyDoor, TheResultWindowTakesTheSizeOfItsAnswer) {
  KChannelMsg::RtnRobFuLinMen prize;
  prize.set_coin(150);
  prize.set_candy(3);
  prize.set_lefttimes(2);
  Door().OnRtnRobFuLinMen(prize);
  ASSERT_TRUE(g_pFuLinMenRobResultWnd && g_pFuLinMenRobResultWnd->GetSafeHwnd());
  CFuLinMenRobResultWnd* popup = g_pFuLinMenRobResultWnd;
  RECT r{};
  ::GetWindowRect(popup->GetSafeHwnd(), &r);
  EXPECT_EQ(r.right - r.left, 266);
  EXPECT_EQ(r.bottom - r.top, 207);
  EXPECT_EQ(Text(popup->m_pPromt2), "1.50");
  EXPECT_EQ(Text(popup->m_pPromt3), "3");
  EXPECT_EQ(Text(popup->m_pBtnDeter), orvanta_test::Utf8("赚到了"));
  EXPECT_EQ(popup->m_pBtnDeter->GetRect(popup->m_pSkin).left, 70);
  EXPECT_FALSE(popup->m_pBtnFollow->IsVisible());

  Door().OnRtnRobFuLinMen(KChannelMsg::RtnRobFuLinMen{});  // nothing robbed, no tries left
  EXPECT_EQ(g_pFuLinMenRobResultWnd, popup);               // the same pop-up
  ::GetWindowRect(popup->GetSafeHwnd(), &r);
  EXPECT_EQ(r.right - r.left, 282);
  EXPECT_EQ(r.bottom - r.top, 168);
  EXPECT_EQ(Text(popup->m_pBtnDeter), orvanta_test::Utf8("蓄势待发"));
  // Not following the performer: the follow button beside it.
  EXPECT_TRUE(popup->m_pBtnFollow->IsVisible());
  EXPECT_EQ(popup->m_pBtnDeter->GetRect(popup->m_pSkin).left, 10);
  ::SendMessageW(popup->GetSafeHwnd(), WM_SKL_CLICK, reinterpret_cast<WPARAM>(popup->m_pBtnDeter), 0);
  orvanta_test::DrainMessages();
  EXPECT_EQ(g_pFuLinMenRobResultWnd, nullptr);
}

// The eggs on a manager of their own over the room window.
class LuckyEggs : public LuckyDoor {
 protected:
  void SetUp() override {
    LuckyDoor::SetUp();
    eggs_.Init(room_, nullptr);
    net_.capture = true;
  }
  void TearDown() override {
    eggs_.DeleteAnimation();
    LuckyDoor::TearDown();
  }
  void Status(uint32_t status, uint32_t channel = static_cast<uint32_t>(kRoomChannel)) {
    FuLinMenStatusInfo s;
    s.channelId = channel;
    s.status = status;
    eggs_.OnStatus(s);
  }
  std::vector<KChannelMsg::ReqRobFuLinMen> Robs() const {
    std::vector<KChannelMsg::ReqRobFuLinMen> robs;
    for (const auto& bytes : net_.sent) {
      KChannelMsg::ReqRobFuLinMen rob;
      if (rob.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())) && rob.msg() == eReqRobFuLinMen)
        robs.push_back(rob);
    }
    return robs;
  }
  int ClickAt(int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd(), &p);
    platform::SetCursorPosition(p);
    return eggs_.OnClick();
  }
  platform::ScopedClockHoldForTesting hold_;  // ends a second after the last end: stepped time only
  CObserverManage observers_;
  CFuLinMen_UIMgr eggs_;
};

TEST_F(LuckyEggs, StartForTheChannelOnlyOnceAndEndASecondAfterTheLastEnd) {
  orvanta_test::LogTail log;
  Status(1, 12345);
  EXPECT_TRUE(log.Contains(orvanta_test::Utf8("福临门下发频道错误  : 12345")));
  EXPECT_FALSE(eggs_.IsRunning());
  EXPECT_EQ(eggs_.Animation(), nullptr);

  orvanta_test::ScriptedRandom random({0});
  Status(1);
  ASSERT_TRUE(eggs_.IsRunning());
  CFuLinMenAnimation* first = eggs_.Animation();
  ASSERT_NE(first, nullptr);
  const RECT bag = Door().GetBag()->GetRect();
  EXPECT_EQ(eggs_.Origin().x, (bag.left + bag.right) / 2);
  EXPECT_TRUE(TimerActive(&eggs_, CFuLinMen_UIMgr::kStepTimer));
  Status(1);
  EXPECT_EQ(eggs_.Animation(), first);  // a second start changes nothing

  Status(0);
  EXPECT_FALSE(eggs_.IsRunning());
  Run(800);
  Status(0);  // moves the end to a second after this one
  Run(900);
  EXPECT_NE(eggs_.Animation(), nullptr);
  Run(200);
  EXPECT_EQ(eggs_.Animation(), nullptr);
  EXPECT_FALSE(TimerActive(&eggs_, CFuLinMen_UIMgr::kStepTimer));
  EXPECT_FALSE(TimerActive(&eggs_, CFuLinMen_UIMgr::kEndTimer));
}

TEST_F(LuckyEggs, EggsStartInTheBandAndAnIdleOneRestartsWhileFewMove) {
  // Odd numbers leave an egg idle; positions are the band's rows and columns.
  orvanta_test::ScriptedRandom random({1, 0, 0, 0, 10, 49, 1, 5, 5, 1, 10, 24});
  Status(1);
  ASSERT_NE(eggs_.Animation(), nullptr);
  std::vector<FuLinMenEgg>& eggs = eggs_.Animation()->Eggs();
  ASSERT_EQ(eggs.size(), 4u);
  // Rows of 10 px around y 545, columns around x 260.
  struct Placed {
    uint32_t stage;
    int x, y;
    bool operator==(const Placed&) const = default;
  };
  std::vector<Placed> placed;
  for (const FuLinMenEgg& e : eggs) placed.push_back({e.stage, e.x, e.y});
  EXPECT_EQ(placed, (std::vector<Placed>{{FuLinMenEgg::kIdle, 10, 495},
                                         {FuLinMenEgg::kStart, 500, 595},
                                         {FuLinMenEgg::kIdle, 60, 545},
                                         {FuLinMenEgg::kIdle, 250, 595}}));
  for (const FuLinMenEgg& e : eggs) {
    EXPECT_GE(e.y, 495);
    EXPECT_LE(e.y, 595);
    EXPECT_GE(e.x, 10);
    EXPECT_LE(e.x, 500);
  }
  for (FuLinMenEgg& e : eggs) e.stage = FuLinMenEgg::kIdle;
  eggs_.Animation()->Step();
  EXPECT_EQ(eggs[0].stage, FuLinMenEgg::kStart);  // none moving: the first idle egg starts at once
  EXPECT_EQ(eggs[1].stage, FuLinMenEgg::kIdle);
  eggs_.Animation()->Step();
  EXPECT_EQ(eggs[0].stage, FuLinMenEgg::kRising);
  EXPECT_EQ(eggs[0].framesLeft, 9);
  EXPECT_EQ(eggs[1].stage, FuLinMenEgg::kStart);  // still fewer than two moving
}

TEST_F(LuckyEggs, OnlyAClickOnAShownEggRobsIt) {
  orvanta_test::ScriptedRandom random({0});
  Status(1);
  ASSERT_NE(eggs_.Animation(), nullptr);
  ASSERT_FALSE(eggs_.Animation()->Shown().empty()) << "the skin has the egg pictures";
  std::vector<FuLinMenEgg>& eggs = eggs_.Animation()->Eggs();
  eggs[0] = FuLinMenEgg{5, 100, 500, 0, FuLinMenEgg::kRising};
  eggs[1] = FuLinMenEgg{5, 300, 500, 0, FuLinMenEgg::kShown};
  eggs[2].stage = eggs[3].stage = FuLinMenEgg::kIdle;
  EXPECT_EQ(ClickAt(200, 510), 0);  // between the eggs
  EXPECT_EQ(ClickAt(105, 510), 0);  // on the rising one
  EXPECT_TRUE(Robs().empty());
  EXPECT_EQ(ClickAt(305, 510), 1);
  ASSERT_EQ(Robs().size(), 1u);
  const KChannelMsg::ReqRobFuLinMen rob = Robs()[0];
  EXPECT_EQ(rob.channelid(), kRoomChannel);
  EXPECT_EQ(rob.userid(), kRoomUser);
  EXPECT_EQ(rob.performerid(), kPerformer);
  EXPECT_TRUE(rob.crc32().empty());
  // A guest only gets the account tip.
  me_.m_bGuest = 1;
  EXPECT_EQ(ClickAt(305, 510), 1);
  EXPECT_EQ(Robs().size(), 1u);
  EXPECT_TRUE(g_pGuestAccountTips && g_pGuestAccountTips->GetSafeHwnd());
}

// The room closes while the eggs hop over it, their end already on its way: the overlay's window
// goes with it, and the ticks that follow find neither the eggs' timers nor the window's control.
TEST_F(LuckyDoor, ClosingTheRoomMidEggsStopsThemAndTheirTimers) {
  platform::ScopedClockHoldForTesting hold;
  orvanta_test::ScriptedRandom random({0});
  KChannelMsg::NotifyFuLinMenStatusInfo status;
  status.set_channelid(kRoomChannel);
  status.set_status(1);
  OnNotifyFuLinMenStatusInfo(status);
  ASSERT_TRUE(g_pEffectPlayWnd && g_pEffectPlayWnd->GetSafeHwnd());
  CEffectPlayWnd* overlay = g_pEffectPlayWnd;
  CFuLinMen_UIMgr& eggs = overlay->GetLuckyDoorEggs();
  ASSERT_TRUE(eggs.IsRunning());
  ASSERT_NE(eggs.Animation(), nullptr);
  ASSERT_NE(eggs.GetDrawControl(), nullptr);
  EXPECT_EQ(eggs.GetDrawControl(), overlay->GetGiftControl());
  Run(450);  // steps, each redrawing the control
  status.set_status(0);
  OnNotifyFuLinMenStatusInfo(status);
  Run(300);
  EXPECT_TRUE(TimerActive(&eggs, CFuLinMen_UIMgr::kStepTimer));
  EXPECT_TRUE(TimerActive(&eggs, CFuLinMen_UIMgr::kEndTimer));

  GetLiveRoomWindow()->CWnd::DestroyWindow();
  EXPECT_EQ(overlay->GetSafeHwnd(), nullptr);
  Run(3000);
  EXPECT_FALSE(TimerActive(&eggs, CFuLinMen_UIMgr::kStepTimer));
  EXPECT_FALSE(TimerActive(&eggs, CFuLinMen_UIMgr::kEndTimer));
  EXPECT_FALSE(eggs.IsRunning());
  EXPECT_EQ(eggs.Animation(), nullptr);
  EXPECT_EQ(eggs.GetDrawControl(), nullptr);
  EXPECT_EQ(eggs.OnTimer(CFuLinMen_UIMgr::kStepTimer), 1);  // a stray tick does nothing
  EXPECT_FALSE(TimerActive(&eggs, CFuLinMen_UIMgr::kStepTimer));
}

}  // namespace
