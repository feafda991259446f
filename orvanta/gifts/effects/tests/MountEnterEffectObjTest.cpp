// The mount entry: the head-picture wait and the card's place on each frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/res/DllRcImageManager.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/app/web/ObserverManage.h"
#include "orvanta/gifts/BannerNotices.h"
#include "orvanta/gifts/effects/EffectPlayWnd.h"
#include "orvanta/gifts/effects/MountCardPlacer.h"
#include "orvanta/gifts/effects/MountEntryWaitList.h"
#include "orvanta/gifts/events/FuLinMenMgrObj.h"
#include "platform/gfx/window_surface.h"
#include "platform/win/clock.h"
#include "platform/win/resources.h"
#include "platform/win/sound.h"
#include "testing/eventually.h"
#include "testing/room_fixture.h"

namespace {

MountEnterInfo Entry(uint32_t user, uint32_t mount, uint32_t tick) {
  MountEnterInfo e;
  e.cherishid = user;
  e.mountid = mount;
  e.tick = tick;
  return e;
}

TEST(MountHeadWait, OneAnswerReleasesEveryEntryOfItsUserInOrder) {
  CMountEntryWaitList waiting;
  waiting.Add(Entry(30003, 1, 100));
  waiting.Add(Entry(40004, 2, 100));
  waiting.Add(Entry(30003, 3, 200));
  EXPECT_TRUE(waiting.Answer(55555, 1, 7, "x.bmp").empty());  // nobody waits for it
  const std::vector<MountEnterInfo> released = waiting.Answer(30003, 1, 7, "h.bmp");
  ASSERT_EQ(released.size(), 2u);
  EXPECT_EQ(released[0].mountid, 1u);
  EXPECT_EQ(released[1].mountid, 3u);
  EXPECT_EQ(released[1].customHead, 1u);
  EXPECT_EQ(released[1].defaultHead, 7u);
  EXPECT_EQ(released[1].headPath, "h.bmp");
  EXPECT_EQ(waiting.Size(), 1u);
}

TEST(MountHeadWait, UnansweredEntriesGoWithTheDefaultHeadAfter5001Ms) {
  CMountEntryWaitList waiting;
  waiting.Add(Entry(0, 1, 1000));  // user 0: no question was asked
  waiting.Add(Entry(30003, 2, 4000));
  EXPECT_TRUE(waiting.Expire(1000 + 5000).empty());
  const std::vector<MountEnterInfo> first = waiting.Expire(1000 + 5001);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].mountid, 1u);
  EXPECT_EQ(first[0].customHead, 0u);
  EXPECT_EQ(first[0].defaultHead, 1u);
  EXPECT_TRUE(first[0].headPath.empty());
  EXPECT_EQ(waiting.Expire(4000 + 5001).size(), 1u);
  EXPECT_TRUE(waiting.Empty());
  // The tick counter wraps without releasing early.
  waiting.Add(Entry(1, 1, 0xFFFFFF00u));
  EXPECT_TRUE(waiting.Expire(0x100).empty());
  EXPECT_EQ(waiting.Expire(0xFFFFFF00u + 5001).size(), 1u);
}

TEST(MountCard, StandsCentredThenSlidesLeftOverTheLastFramesAndGoes) {
  const RECT form{0, 0, 1060, 700}, control{30, 100, 1030, 600};
  const SIZE card{200, 60};
  std::vector<int> xs;
  std::vector<bool> shown;
  for (int frame = 1; frame <= 30; ++frame) {
    const MountCardPlace p = CMountCardPlacer::Place(control, form, card, frame, 30, 9);
    xs.push_back(p.rect.left);
    shown.push_back(p.show);
    EXPECT_EQ(p.rect.bottom, control.bottom - 60 + card.cy);
  }
  EXPECT_FALSE(shown[2]);  // frames 1-3 keep it as it was
  EXPECT_TRUE(shown[3]);
  for (int frame = 1; frame <= 25; ++frame) EXPECT_EQ(xs[frame - 1], 430) << frame;
  EXPECT_EQ((std::vector<int>(xs.begin() + 25, xs.begin() + 29)), (std::vector<int>{322, 215, 107, 0}));
  EXPECT_GT(xs[29], form.right);  // gone at the last frame
  for (uint32_t still : {1000u, 1002u}) {
    EXPECT_EQ(CMountCardPlacer::Place(control, form, card, 28, 30, still).rect.left, 430) << still;
  }
  EXPECT_EQ(CMountCardPlacer::Place(control, form, card, 28, 30, 1003).rect.left, 415);
  struct Lift {
    uint32_t mount;
    int up;
  } lifts[] = {{18, 140}, {20, 150}, {1002, 150}, {1003, 150}, {1001, 200}, {9, 0}};
  for (const Lift& l : lifts)
    EXPECT_EQ(CMountCardPlacer::Place(control, form, card, 5, 30, l.mount).rect.bottom,
              control.bottom - 60 + card.cy - l.up)
        << l.mount;
  // Short mounts neither show nor slide it.
  EXPECT_FALSE(CMountCardPlacer::Place(control, form, card, 8, 9, 9).show);
  EXPECT_EQ(CMountCardPlacer::Place(control, form, card, 8, 9, 9).rect.left, 430);
}

TEST(MountCard, GuardsAndSweetheartMountsHaveNone) {
  EXPECT_TRUE(CMountCardPlacer::HasCard(9, false));
  EXPECT_FALSE(CMountCardPlacer::HasCard(9, true));
  EXPECT_FALSE(CMountCardPlacer::HasCard(10001, false));
  EXPECT_FALSE(CMountCardPlacer::HasCard(10002, false));
  EXPECT_TRUE(CMountCardPlacer::HasCard(10003, false));
}

// The mount player in the room's real overlay, on the test clock: the head-picture question and its
// answer, the frames, the card and the guard presentation. Mount 17 has 30 frames in the resource
// database, mount 20 in the packs the build lays out.
class MountOverlay : public orvanta_test::RoomFixture {
 protected:
  static ImagePackModules Packs() {
    ImagePackModules packs{};
    const char* names[] = {"packalpha", "packbeta",  "packgamma", "packdelta",
                           "packeps_1", "packeps_2", "packeps_3", "packeps_4"};
    for (size_t i = 0; i < packs.size(); ++i)
      packs[i] =
          LoadLibraryW(platform::Utf8ToUtf16(platform::ProgramDir() + "../bin/" + names[i] + ".dll").c_str());
    return packs;
  }
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    RoomFixture::SetUp();
    if (HasFatalFailure()) return;
    EnsureEffectPlayWnd();
    ASSERT_TRUE(g_pEffectPlayWnd && g_pEffectPlayWnd->GetSafeHwnd());
  }
  // The overlay lives as long as the process: what a test left plays out before the room goes.
  void TearDown() override {
    if (g_pEffectPlayWnd)
      for (int i = 0; i < 200 && (Mount().Playing() > 0 || Mount().Waiting() > 0); ++i) Run(100);
    RoomFixture::TearDown();
  }
  CMountEnterEffectObj& Mount() { return g_pEffectPlayWnd->GetMountPlayer(); }
  bool TimerOn() const {
    for (const TimerEntry& e : shell_.timers.entries())
      if (e.pCallBack == &g_pEffectPlayWnd->GetMountPlayer() && e.nId == 1025 && e.bActive) return true;
    return false;
  }
  MountEnterInfo Entry(uint32_t user, uint32_t mount, uint32_t flag = 0) {
    MountEnterInfo e;
    e.cherishid = user;
    e.mountid = mount;
    e.guardprivilegeflag = flag;
    e.SetChannelNickName("Rider");
    return e;
  }
  std::vector<uint32_t> AskedHeads() const {
    std::vector<uint32_t> users;
    for (const auto& r : host_.records)
      if (r.size() == 6 && r[0] == 4 && r[1] == 0)
        users.push_back(r[2] | r[3] << 8u | r[4] << 16u | static_cast<uint32_t>(r[5]) << 24u);
    return users;
  }
  // The ticks the first entry plays: each moves the frame on, the last one past the end.
  int PlayFirst() {
    const size_t before = Mount().Playing();
    int ticks = 0, frame = Mount().Frame();
    for (int i = 0; i < 1000 && Mount().Playing() == before; ++i) {
      Run(20);
      if (Mount().Frame() != frame) ++ticks;
      frame = Mount().Frame();
    }
    return ticks;
  }
  void PlayOut() {
    for (int i = 0; i < 100 && Mount().Playing() > 0; ++i) PlayFirst();
  }

  // Held from before the room's timers are set: a slow set-up adds nothing to the first tick.
  platform::ScopedClockHoldForTesting hold_;
  const bool keyed_ = (GetSetupConfig()->Load(GetExeDir() + u"../bin/Orvanta_setup.ini"), true);
  CRcDbManager store_{RcDbLocations{platform::NativePath((GetExeDir() + u"../bin/").str()), ""}};
  CDllRcImageManager packs_{Packs(), &store_};
  CObserverManage observers_;
};

TEST_F(MountOverlay, TheHeadAnswerReleasesBothEntriesOfItsUserAndEachPlaysItsFrames) {
  Mount().AddEntry(Entry(30003, 17));
  Mount().AddEntry(Entry(30003, 17));
  EXPECT_EQ(AskedHeads(), std::vector<uint32_t>{30003});  // once for both: one answer releases them
  EXPECT_EQ(Mount().Waiting(), 2u);
  EXPECT_FALSE(Mount().GetForm()->IsVisible());
  Mount().OnHeadImage(40004, 0, 3, u"");  // nobody waits for it
  EXPECT_EQ(Mount().Waiting(), 2u);
  Mount().OnHeadImage(30003, 0, 5, u"");
  EXPECT_EQ(Mount().Waiting(), 0u);
  EXPECT_EQ(Mount().Playing(), 2u);
  EXPECT_EQ(Mount().FrameCount(), 30);
  EXPECT_TRUE(Mount().GetForm()->IsVisible());
  EXPECT_TRUE(IsWindowVisible(g_pEffectPlayWnd->GetSafeHwnd()));
  ASSERT_NE(Mount().GetUserCard(), nullptr);
  EXPECT_TRUE(Mount().GetUserCard()->IsVisible());
  // The control stands in the middle of the overlay: 648 x 553 frames.
  RECT client{};
  GetClientRect(g_pEffectPlayWnd->GetSafeHwnd(), &client);
  const RECT c = Mount().GetDrawControl()->GetRect();
  EXPECT_EQ(c.right - c.left, 648);
  EXPECT_EQ(c.left, (client.right - 648) / 2);
  EXPECT_EQ(c.top, (client.bottom - 553) / 2 - 80);
  // 30 frames are 31 ticks; then the second entry from its first frame.
  EXPECT_TRUE(TimerOn());
  EXPECT_EQ(PlayFirst(), 31);
  EXPECT_EQ(Mount().Frame(), 0);
  EXPECT_EQ(Mount().Playing(), 1u);
  EXPECT_EQ(PlayFirst(), 31);
  EXPECT_FALSE(TimerOn());
  EXPECT_FALSE(Mount().GetForm()->IsVisible());
  EXPECT_FALSE(IsWindowVisible(g_pEffectPlayWnd->GetSafeHwnd()));
}

TEST_F(MountOverlay, WithoutAnAnswerTheEntryStartsAfterTheWaitWithTheDefaultHead) {
  Mount().AddEntry(Entry(0, 17));  // user 0: nothing asked
  EXPECT_TRUE(AskedHeads().empty());
  Run(3000);
  EXPECT_EQ(Mount().Playing(), 0u);  // 3 s: not yet waited 5001 ms
  Run(3100);
  EXPECT_EQ(Mount().Playing(), 1u);  // the second check, just past 6 s
  ASSERT_NE(Mount().Current(), nullptr);
  EXPECT_EQ(Mount().Current()->defaultHead, 1u);
  EXPECT_EQ(Mount().Current()->customHead, 0u);
}

TEST_F(MountOverlay, GuardsGetALargeControlAndSweetheartsNoCard) {
  struct Case {
    uint32_t mount, flag;
    bool card;
    int minWidth, minHeight;
  } cases[] = {
      {17, 2, false, 1000, 593}, {10001, 0, false, 0, 0}, {10002, 0, false, 0, 0}, {17, 0, true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mount);
    Mount().AddEntry(Entry(30003, c.mount, c.flag));
    Mount().OnHeadImage(30003, 0, 2, u"");
    ASSERT_EQ(Mount().Playing(), 1u);
    EXPECT_EQ(bool(Mount().GetUserCard()->IsVisible()), c.card);
    const RECT r = Mount().GetDrawControl()->GetRect();
    EXPECT_GE(r.right - r.left, c.minWidth);
    EXPECT_GE(r.bottom - r.top - 89, c.minHeight);
    PlayOut();
  }
}

TEST_F(MountOverlay, TheGreatSageRoarsAtItsSecondFrame) {
  // Sounds play from the program's folder: the test program's gets the built one.
  const std::string folder = platform::NativePath((GetExeDir() + u"sound").str());
  ASSERT_EQ(system(("mkdir -p '" + folder + "' && cp '" + platform::ProgramDir() +
                    "../bin/sound/dasheng.wav' '" + folder + "/'")
                       .c_str()),
            0);
  Mount().AddEntry(Entry(30003, 20));
  Mount().OnHeadImage(30003, 0, 2, u"");
  ASSERT_EQ(Mount().Playing(), 1u);
  EXPECT_GT(Mount().FrameCount(), 2);
  const unsigned long long before = platform::CurrentSound().accepted;
  for (int i = 0; i < 200 && Mount().Frame() < 1; ++i) Run(20);
  EXPECT_EQ(platform::CurrentSound().accepted, before) << "the first frame is silent";
  for (int i = 0; i < 200 && Mount().Frame() < 2; ++i) Run(20);
  EXPECT_EQ(platform::CurrentSound().accepted, before + 1);
  // It starts on the sound player's thread.
  ASSERT_TRUE(test_child::Eventually([] { return !platform::CurrentSound().pending; }));
  const platform::SoundState second = platform::CurrentSound();
  EXPECT_NE(second.lastStarted.find("dasheng.wav"), std::string::npos) << second.lastStarted;
  PlaySoundW(nullptr, nullptr, 0);
  (void)system(("rm -rf '" + folder + "'").c_str());
}

TEST_F(MountOverlay, AHeadPathOutsideTheHeadFolderGivesTheDefaultPicture) {
  orvanta_test::LogTail log;
  Mount().AddEntry(Entry(30003, 17));
  Mount().OnHeadImage(30003, 1, 4, u"/etc/passwd");
  ASSERT_EQ(Mount().Playing(), 1u);
  EXPECT_TRUE(log.Contains(orvanta_test::Utf8("头像路径不在头像目录内")));
  PlayOut();
}

}  // namespace

// The room closes while a horn scrolls and a mount rides: the overlay's window goes with it, and the
// ticks that follow find neither player's timer nor anything of the window.
TEST_F(MountOverlay, ClosingTheRoomMidPlayStopsTheBannerAndMountPlayers) {
  KChannelMsg::NotifyHornToChannel horn;
  horn.set_json("{\"type\":1,\"txt\":\"[channelid=5]a horn[/channelid]\"}");
  OnNotifyHorn(horn);
  Mount().AddEntry(Entry(30003, 17));
  Mount().OnHeadImage(30003, 0, 5, u"");
  Run(200);
  CEffectPlayWnd* overlay = g_pEffectPlayWnd;
  CBroadcastEffectObj& banner = overlay->GetBroadcastPlayer();
  ASSERT_EQ(banner.Queue().Size(), 1u);
  ASSERT_EQ(Mount().Playing(), 1u);
  struct Player {
    const char* name;
    ITimerCallBack* timers;
    CSkinObjResBaseCom* form;
  };
  const Player players[] = {{"banner", &banner, banner.GetForm()}, {"mount", &Mount(), Mount().GetForm()}};
  auto running = [&](const ITimerCallBack* player) {
    for (const TimerEntry& e : shell_.timers.entries())
      if (e.pCallBack == player && e.bActive) return true;
    return false;
  };
  for (const Player& p : players) {
    ASSERT_NE(p.form, nullptr) << p.name;
    EXPECT_TRUE(p.form->IsVisible()) << p.name;
    EXPECT_TRUE(running(p.timers)) << p.name;
  }

  GetLiveRoomWindow()->CWnd::DestroyWindow();
  EXPECT_EQ(overlay->GetSafeHwnd(), nullptr);
  Run(3000);
  for (const Player& p : players) EXPECT_FALSE(running(p.timers)) << p.name;
  EXPECT_EQ(banner.GetForm(), nullptr);
  EXPECT_EQ(banner.GetControl(), nullptr);
  EXPECT_TRUE(banner.Queue().Empty());
  EXPECT_EQ(banner.OnTimer(CBroadcastEffectObj::kTimerId), 1);  // a stray tick does nothing
  EXPECT_EQ(Mount().GetForm(), nullptr);
  EXPECT_EQ(Mount().GetDrawControl(), nullptr);
  EXPECT_EQ(Mount().GetUserCard(), nullptr);
  EXPECT_EQ(Mount().Playing(), 0u);
  EXPECT_EQ(Mount().OnTimer(CMountEnterEffectObj::kTimerId), 1);
  EXPECT_FALSE(running(&banner));
  EXPECT_FALSE(running(&Mount()));
}

// The overlay's window goes on its own while the banner, the mount and the eggs run: the ticks
// that follow find none of their timers nor anything of the window, and the next overlay binds
// them again.
TEST_F(MountOverlay, TheOverlayGoingAloneStopsEveryPlayerAndTheNextOneBindsThemAgain) {
  KChannelMsg::NotifyHornToChannel horn;
  horn.set_json("{\"type\":1,\"txt\":\"[channelid=5]a horn[/channelid]\"}");
  OnNotifyHorn(horn);
  Mount().AddEntry(Entry(30003, 17));
  Mount().OnHeadImage(30003, 0, 5, u"");
  KChannelMsg::NotifyFuLinMenStatusInfo status;
  status.set_channelid(kRoomChannel);
  status.set_status(1);
  OnNotifyFuLinMenStatusInfo(status);
  Run(200);
  CEffectPlayWnd* overlay = g_pEffectPlayWnd;
  CBroadcastEffectObj& banner = overlay->GetBroadcastPlayer();
  CFuLinMen_UIMgr& eggs = overlay->GetLuckyDoorEggs();
  ASSERT_EQ(banner.Queue().Size(), 1u);
  ASSERT_EQ(Mount().Playing(), 1u);
  ASSERT_TRUE(eggs.IsRunning());
  const ITimerCallBack* players[] = {&banner, &Mount(), &eggs, &overlay->GetGiftPlayer()};
  auto running = [&](const ITimerCallBack* player) {
    for (const TimerEntry& e : shell_.timers.entries())
      if (e.pCallBack == player && e.bActive) return true;
    return false;
  };
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(running(players[i])) << i;

  overlay->DestroyWindow();
  ASSERT_EQ(overlay->GetSafeHwnd(), nullptr);
  ASSERT_NE(GetLiveRoomWindow(), nullptr);
  Run(3000);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(running(players[i])) << i;
  EXPECT_EQ(banner.GetControl(), nullptr);
  EXPECT_EQ(Mount().GetDrawControl(), nullptr);
  EXPECT_EQ(eggs.GetDrawControl(), nullptr);
  EXPECT_EQ(overlay->GetGiftPlayer().GetComboSendButton(), nullptr);
  for (UINT id : {1025u, 1026u}) {  // stray ticks do nothing
    banner.OnTimer(id);
    Mount().OnTimer(id);
    eggs.OnTimer(id);
    overlay->GetGiftPlayer().OnTimer(id);
  }

  EnsureEffectPlayWnd();
  ASSERT_EQ(g_pEffectPlayWnd, overlay);
  ASSERT_NE(overlay->GetSafeHwnd(), nullptr);
  OnNotifyHorn(horn);
  EXPECT_NE(banner.GetControl(), nullptr);
  EXPECT_EQ(banner.Queue().Size(), 1u);
  EXPECT_TRUE(running(&banner));
  for (int i = 0; i < 200 && !banner.Queue().Empty(); ++i) Run(100);
  EXPECT_TRUE(banner.Queue().Empty());
}

// The overlay's presents while a mount starts, before its first tick: each notes whether the mount's
// control showed anything.
class MountStartPresents : public platform::gfx::Presenter {
 public:
  explicit MountStartPresents(CMountEnterEffectObj& mount) : mount_(mount) {
    platform::gfx::SetPresenter(this);
  }
  ~MountStartPresents() override { platform::gfx::SetPresenter(nullptr); }
  void Present(HWND window, const RECT&) override {
    if (!g_pEffectPlayWnd || window != g_pEffectPlayWnd->GetSafeHwnd()) return;
    const std::shared_ptr<platform::gfx::Pixmap> pixels = platform::gfx::WindowPixels(window);
    const RECT c = mount_.GetDrawControl() ? mount_.GetDrawControl()->GetRect() : RECT{};
    const int top = std::max(0, int(c.top)), left = std::max(0, int(c.left));
    bool drawn = false;
    for (int y = top; pixels && !drawn && y < std::min(int(c.bottom), pixels->height()); ++y)
      for (int x = left; !drawn && x < std::min(int(c.right), pixels->width()); ++x)
        drawn = (pixels->Pixel(x, y) >> 24) != 0;
    shows.push_back(drawn);
  }
  std::vector<bool> shows;

 private:
  CMountEnterEffectObj& mount_;
};

// A mount's start is presented once, with its first frame: the hidden overlay maps with it, and an
// overlay a banner keeps shown draws it once.
TEST_F(MountOverlay, AMountsStartIsPresentedOnceWithItsFirstFrame) {
  const HWND overlay = g_pEffectPlayWnd->GetSafeHwnd();
  for (const bool bannerFirst : {false, true}) {
    SCOPED_TRACE(bannerFirst);
    if (bannerFirst) {
      KChannelMsg::NotifyHornToChannel horn;
      horn.set_json("{\"type\":1,\"txt\":\"[channelid=5]a horn[/channelid]\"}");
      OnNotifyHorn(horn);
      orvanta_test::DrainMessages();
    }
    ASSERT_EQ(bool(IsWindowVisible(overlay)), bannerFirst);
    Mount().AddEntry(Entry(30003, 17));
    {
      MountStartPresents presents(Mount());
      Mount().OnHeadImage(30003, 0, 5, u"");
      orvanta_test::DrainMessages();
      ASSERT_EQ(Mount().Playing(), 1u);
      EXPECT_EQ(Mount().Frame(), 0);
      EXPECT_EQ(presents.shows, std::vector<bool>{true});
    }
    PlayOut();
    CBroadcastEffectObj& banner = g_pEffectPlayWnd->GetBroadcastPlayer();
    for (int i = 0; i < 300 && !banner.Queue().Empty(); ++i) Run(100);
    ASSERT_FALSE(IsWindowVisible(overlay));
  }
}
