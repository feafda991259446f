// The effect overlay on the live room window and the real skin, headless: a catalogue gift maps the
// overlay at the room's corner without taking the activation and unmaps it after its last tick;
// the visibility rule, the queue, the paint and click dispatch, the combo and the sounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/DrawHelpers.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/gifts/XmlConfig.h"
#include "orvanta/gifts/effects/EffectPlayWnd.h"
#include "orvanta/room/model/ChannelSceneHelper.h"
#include "platform/skin/skl_test_api.h"
#include "platform/win/files.h"
#include "platform/win/sound.h"
#include "platform/win/window.h"
#include "testing/eventually.h"
#include "testing/room_fixture.h"

namespace {

// The channel gets this id in BeforeRoom and Gift() writes it into each gift, so the two agree
// until a test changes the channel's performer.
constexpr uint32_t kPerformer = 20002;

using XY = std::pair<long, long>;

// Prices, play counts, names and strip layouts of a few gifts, standing in for the room's catalogue.
class FakeCatalogue : public IGiftCatalogue {
 public:
  struct Item {
    uint32_t price, plays;
    GiftSceneGeometry geometry;
  };
  // An unknown item returns false and leaves *price as it was, so the output means something only
  // after a true result.
  bool FindItemPrice(uint32_t itemId, uint32_t* price) const override {
    auto found = items.find(itemId);
    if (found == items.end()) return false;
    *price = found->second.price;
    return true;
  }
  // An unknown item has a play count of 0, which is what the drop of item 777 rests on.
  uint32_t GetPlayPicCount(uint32_t itemId, uint32_t) const override {
    auto found = items.find(itemId);
    return found == items.end() ? 0 : found->second.plays;
  }
  bool FindSceneGeometry(uint32_t itemId, GiftSceneGeometry* geometry) const override {
    auto found = items.find(itemId);
    if (found == items.end()) return false;
    *geometry = found->second.geometry;
    return true;
  }
  std::u16string GetSceneName(uint32_t) const override { return u"玫瑰"; }
  // Public, so a test can add an item after SetUp; the overlay reads the catalogue through the
  // pointer SetUp installs, so the change shows at once.
  std::map<uint32_t, Item> items;
};

class EffectOverlay : public orvanta_test::RoomFixture {
 protected:
  void BeforeRoom() override { channel_.m_performer.id = kPerformer; }
  void SetUp() override {
    // SDL reads this variable when its audio starts, so it is set before the room comes up;
    // otherwise a machine without a sound card could fail here.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    RoomFixture::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this check the
    // steps below would run on a room that never opened.
    if (HasFatalFailure()) return;
    // The program folder's pictures, shapes and sounds; the player finds its sounds beside the test.
    std::filesystem::create_directories(Bin("../tests/sound"));
    // SetUp runs before each test, so from the second one on the file already exists; without
    // overwrite_existing the copy would throw.
    std::filesystem::copy_file(Bin("sound/bomb.wav"), Bin("../tests/sound/bomb.wav"),
                               std::filesystem::copy_options::overwrite_existing);
    const GiftSceneGeometry strip{20, 30, 6, 160, 160, 0, 0};
    // The values sit at the limits the tests probe: 7 and 8 lie on either side of 29,900, five of
    // item 19 come to only 5 * 19 = 95, and item 48 plays long enough to reach its sound at frame
    // 12.
    catalogue_.items = {
        {5, {1000, 3, strip}},  {19, {19, 3, strip}},
        {95, {1000, 5, strip}}, {7, {29900, 3, strip}},
        {8, {29899, 3, strip}}, {48, {1000, 20, GiftSceneGeometry{0, 0, 20, 200, 200, 0, 0}}}};
    GetChannelSceneHelper();  // installs itself first, so the fake stays
    SetGiftCatalogue(&catalogue_);
    ::SetWindowPos(hwnd(), nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::SetForegroundWindow(hwnd());
  }
  // Playback stops while the fake is still installed, and the real catalogue goes back before
  // catalogue_ is destroyed with the fixture, so no pointer to it is left behind.
  void TearDown() override {
    if (g_pEffectPlayWnd) g_pEffectPlayWnd->GetGiftPlayer().StopAll();
    SetGiftCatalogue(GetChannelSceneHelper());
    RoomFixture::TearDown();
  }

  GiftEffectInfo Gift(uint32_t item, uint32_t count, uint32_t presenter = 30003) {
    GiftEffectInfo gift;
    gift.presenterid = presenter;
    gift.performerid = kPerformer;
    gift.itemid = item;
    gift.itemnum = count;
    std::strcpy(gift.presenternickname, "\xd0\xa1\xc3\xf7");  // 小明 in CP936
    return gift;
  }
  // Null both before the overlay is created and after its window is destroyed. The object can
  // outlive its window, so a test that looks at it afterwards keeps g_pEffectPlayWnd itself.
  CEffectPlayWnd* Overlay() {
    return g_pEffectPlayWnd && g_pEffectPlayWnd->GetSafeHwnd() ? g_pEffectPlayWnd : nullptr;
  }
  // Needs an existing overlay object: call it only after a gift has played or EnsureEffectPlayWnd
  // has run, or check g_pEffectPlayWnd first.
  CGiftEffectPlayObj& Player() { return g_pEffectPlayWnd->GetGiftPlayer(); }
  // Calls the timer handler directly, so a test moves the effect by an exact number of frames
  // without waiting for real time.
  void Ticks(int n, int id = kGiftFrameTimer) {
    for (int i = 0; i < n; ++i) Player().OnTimer(id);
  }
  bool Shown() { return Overlay() && Overlay()->IsWindowVisible(); }

  // The gift control painted into a DIB of the overlay's size; the number of pixels with any alpha
  // inside `box`.
  int Paint(const RECT& box) {
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP target = CreateDib32(dc, 1060, 700, &bits);
    HGDIOBJ old = SelectObject(dc, target);
    RECT whole{0, 0, 1060, 700};
    SKLFreeDrawInfo info{Overlay()->GetGiftControl(), dc, &whole};
    EXPECT_EQ(Overlay()->OnFreeDraw(reinterpret_cast<WPARAM>(&info), 0), 1)
        << "the gift player takes no paint";
    std::unique_ptr<Gdiplus::Bitmap> copy(CreateBitmapFromHBITMAP(target));
    int inked = 0;
    // Every second pixel of every second row is sampled, so the count is about a quarter of the
    // box: 242 by 182 gives at most 121 * 91 = 11011. The limits in the tests are meant for these
    // samples.
    for (LONG y = box.top; y < box.bottom; y += 2)
      for (LONG x = box.left; x < box.right; x += 2) {
        Gdiplus::Color c;
        copy->GetPixel(x, y, &c);
        inked += (c.GetValue() >> 24) != 0;
      }
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    return inked;
  }

  static std::string Bin(const std::string& path = "") {
    return platform::NativePath((GetExeDir() + u"../bin/").str()) + path;
  }
  // Members are initialised in the order they are declared. The comma expression loads the
  // settings as part of that order, so the key is there before store_ opens; moving this member
  // below store_ would break that.
  const bool keyed_ =
      (GetSetupConfig()->Load(GetExeDir() + u"../bin/Orvanta_setup.ini"), true);  // the store's key
  CRcDbManager store_{RcDbLocations{Bin(), ""}};
  CXmlConfig config_{WideToAnsi(GetExeDir() + u"../bin/data\\gifteffect.xml")};
  FakeCatalogue catalogue_;
};

TEST_F(EffectOverlay, ACatalogueGiftMapsTheOverlayAtTheRoomsCornerUntilItsLastTick) {
  Gift(5, 10).Play();
  ASSERT_NE(Overlay(), nullptr);
  EXPECT_TRUE(Shown());
  RECT room{}, overlay{};
  ::GetWindowRect(hwnd(), &room);
  ::GetWindowRect(Overlay()->GetSafeHwnd(), &overlay);
  EXPECT_EQ((XY{overlay.left, overlay.top}), (XY{room.left, room.top}));
  EXPECT_EQ((XY{overlay.right - overlay.left, overlay.bottom - overlay.top}),
            (XY{room.right - room.left, room.bottom - room.top}));
  EXPECT_EQ(::GetForegroundWindow(), hwnd()) << "showing the overlay never activates it";
  EXPECT_TRUE(GetWindowLongPtrW(Overlay()->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
  WCHAR title[32] = {};
  ::GetWindowTextW(Overlay()->GetSafeHwnd(), title, 32);
  EXPECT_EQ(std::u16string(title), u"礼物特效");

  // A count of 10 falls in the lowest tier, whose picture is 242 by 182, drawn here with its
  // corner at 380, 340.
  EXPECT_GT(Paint(RECT{380, 340, 380 + 242, 340 + 182}), 1000) << "the tier background";
  EXPECT_GT(Paint(RECT{130, 490, 630, 539}), 100) << "the text line";
  EXPECT_EQ(Player().TextBanner().Text(), u"小明赠送了10个玫瑰");

  Ticks(3);  // play count 3: the effect lasts 4 ticks
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Player().IsActive(), 1u);
  Ticks(1);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(Player().IsActive(), 0u);
  // The overlay is hidden but not destroyed, and Paint still expects the handler to return 1; only
  // the drawing has gone.
  EXPECT_EQ(Paint(RECT{0, 0, 1060, 700}), 0) << "nothing is drawn once playback stopped";

  // The room moved: the next gift shows at its new corner.
  ::SetWindowPos(hwnd(), nullptr, 40, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Gift(5, 10).Play();
  ::GetWindowRect(Overlay()->GetSafeHwnd(), &overlay);
  EXPECT_EQ((XY{overlay.left, overlay.top}), (XY{40, 60}));
}

TEST_F(EffectOverlay, DroppedGiftsShowNothing) {
  catalogue_.items[131] = catalogue_.items[5];  // in the catalogue, but no strip in the resource store
  struct Case {
    const char* why;
    // Goes into showeffects, where 1 suppresses the effect and 0 lets it play.
    uint32_t item, count, showEffects;
  } cases[] = {{"no effect wanted", 5, 10, 1},
               {"95 hundredths", 19, 5, 0},
               {"unknown item: no play count", 777, 10, 0},
               {"no strip", 131, 10, 0}};
  for (const Case& c : cases) {
    GiftEffectInfo gift = Gift(c.item, c.count);
    gift.showeffects = c.showEffects;
    gift.Play();
    EXPECT_FALSE(Shown()) << c.why;
    // A dropped gift need not have created the overlay, so the queue can be checked only when
    // there is one. A gift left in it would also hold up the cases that follow.
    if (g_pEffectPlayWnd) {
      EXPECT_TRUE(Player().Queue().Empty()) << c.why;
    }
  }
}

TEST_F(EffectOverlay, TheVisibilityRuleShowsWhileAnyPlayerRuns) {
  EnsureEffectPlayWnd();
  ASSERT_NE(Overlay(), nullptr);
  // True shows the window although no player runs. False only reports that the caller is not
  // running: the window stays up as long as another player, such as the banner, still is.
  Overlay()->UpdateVisibility(true);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(::GetForegroundWindow(), hwnd());
  Overlay()->UpdateVisibility(false);
  EXPECT_FALSE(Shown()) << "nobody runs";
  if (CSkinObjResBaseCom* banner = Overlay()->GetBroadcastPlayer().GetForm()) {
    banner->SetVisible2(TRUE, FALSE, 0);
    Overlay()->UpdateVisibility(false);
    EXPECT_TRUE(Shown()) << "the banner's form is up";
    banner->SetVisible2(FALSE, FALSE, 0);
  }
  Overlay()->UpdateVisibility(false);
  EXPECT_FALSE(Shown());
}

TEST_F(EffectOverlay, ExpensiveGiftsPlayNextButNeverDisplaceThePlayingOne) {
  // Lists the queue from its front, where the playing gift stands, so the first id is the one on
  // screen.
  auto order = [&] {
    std::vector<uint32_t> items;
    for (const GiftEffectInfo& g : Player().Queue().Records()) items.push_back(g.itemid);
    return items;
  };
  Gift(5, 10).Play();
  Gift(7, 10).Play();  // only the playing one before it: behind it
  EXPECT_EQ(order(), (std::vector<uint32_t>{5, 7}));
  Gift(5, 11).Play();
  Gift(5, 12).Play();
  Gift(8, 10).Play();  // 29899: waits at the end
  Gift(7, 11).Play();  // 29900: before the first cheaper waiting gift, after the equal one
  // The unit price decides, not the total: ten of item 8 come to 298,990 and still wait at the
  // end, while item 7 at 29,900 each moves ahead. Equal prices keep their order of arrival, and
  // the playing 5 stays first though it is cheaper.
  EXPECT_EQ(order(), (std::vector<uint32_t>{5, 7, 7, 5, 5, 8}));
}

// The room's gift panel as the combo reaches it.
struct SentPresents : IRoomServices {
  void SendPresent(uint32_t giftId, uint32_t count) override { sent.emplace_back(giftId, count); }
  std::vector<std::pair<uint32_t, uint32_t>> sent;
};

TEST_F(EffectOverlay, TheComboOfABigGift95SendsAsManyOf97) {
  SentPresents panel;
  IRoomServices* room = &RoomServices();
  SetRoomServices(&panel);
  Gift(95, 30).Play();
  ASSERT_TRUE(Player().Combo().IsShown());
  auto* count =
      dynamic_cast<CSKLStaticCom*>(skl::testing::Find(Overlay()->GetSafeHwnd(), u"Static_Scenenum"));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(std::u16string(count->GetText()), u"X30");
  ASSERT_NE(Player().GetComboSendButton(), nullptr);
  // A result of 0 means the click was taken. It sends the present once, with item 97 in place of
  // 95 and the same count, and takes the combo down.
  EXPECT_EQ(Overlay()->OnSklClick(reinterpret_cast<WPARAM>(Player().GetComboSendButton()), 0), 0);
  EXPECT_EQ(panel.sent, (std::vector<std::pair<uint32_t, uint32_t>>{{97, 30}}));
  EXPECT_FALSE(Player().Combo().IsShown());

  // Without the stop, the next gift would only queue behind this one and the check would look at
  // the earlier gift's combo.
  Player().StopAll();
  Gift(95, 29).Play();
  EXPECT_FALSE(Player().Combo().IsShown()) << "fewer than 30";
  Player().StopAll();
  // Only the channel's performer changes; the gift record still carries kPerformer.
  channel_.m_performer.id = kRoomUser;  // the performer watches his own room
  Gift(95, 30).Play();
  EXPECT_FALSE(Player().Combo().IsShown());
  SetRoomServices(room);
}

// No gift plays here, so just the dispatch is tested: a null control is answered with 0 for a
// click and 1 for a paint, and a click on a control without a taker returns 1.
TEST_F(EffectOverlay, ClicksGoToTheirTakers) {
  EnsureEffectPlayWnd();
  ASSERT_NE(Overlay(), nullptr);
  EXPECT_EQ(Overlay()->OnSklClick(0, 0), 0);
  EXPECT_EQ(Overlay()->OnSklClick(reinterpret_cast<WPARAM>(Overlay()->GetGiftControl()), 0), 1) << "nobody's";
  EXPECT_EQ(Overlay()->OnFreeDraw(0, 0), 1);
}

TEST_F(EffectOverlay, ATickAfterTheQueueEmptiedStopsItsTimer) {
  EnsureEffectPlayWnd();
  orvanta_test::LogTail log;
  // The handler answers 1 for its own timer even with nothing queued, and leaves a note in the
  // log; an id it does not know, such as 999, gets 0.
  EXPECT_EQ(Player().OnTimer(kGiftFrameTimer), 1);
  EXPECT_TRUE(log.Contains(orvanta_test::Utf8("理论上不应该走这里来。记录下")));
  EXPECT_EQ(Player().OnTimer(999), 0);
}

// The room closes mid-gift: the overlay's window goes with it, and the ticks that follow find
// neither the player's timers nor anything of the window.
TEST_F(EffectOverlay, ClosingTheRoomMidGiftStopsThePlayerAndItsTimers) {
  Gift(95, 30).Play();
  ASSERT_NE(Overlay(), nullptr);
  ASSERT_EQ(Player().IsActive(), 1u);
  auto running = [&] {
    for (const TimerEntry& e : shell_.timers.entries())
      if (e.pCallBack == &Player() && e.bActive) return true;
    return false;
  };
  EXPECT_TRUE(running());
  CEffectPlayWnd* overlay = g_pEffectPlayWnd;
  // The qualified name calls CWnd's own DestroyWindow and bypasses any override in the room
  // window's class.
  GetLiveRoomWindow()->CWnd::DestroyWindow();
  EXPECT_EQ(overlay->GetSafeHwnd(), nullptr);
  Run(1000);
  // These calls reach the player although its window is gone; they must neither touch the missing
  // controls nor start a timer again.
  Ticks(2);
  EXPECT_FALSE(running());
  EXPECT_EQ(Player().IsActive(), 0u);
  EXPECT_TRUE(Player().Queue().Empty());
  EXPECT_EQ(Player().GetComboSendButton(), nullptr);
  EXPECT_EQ(overlay->GetGiftControl(), nullptr);
}

TEST_F(EffectOverlay, SoundsPlayOncePerFrameWhileTheRoomIsInFront) {
  Gift(48, 1).Play();
  ASSERT_TRUE(Shown());
  Ticks(11);
  // A play is counted when it is taken; it starts on the player's thread.
  const unsigned long long before = platform::CurrentSound().accepted;
  Paint(RECT{0, 0, 1, 1});
  EXPECT_EQ(platform::CurrentSound().accepted, before) << "frame 11 is silent";
  Ticks(1);  // frame 12
  Paint(RECT{0, 0, 1, 1});
  EXPECT_EQ(platform::CurrentSound().accepted, before + 1);
  // The name of the started sound is set on the player's thread, so the test waits until nothing
  // is pending before reading it.
  ASSERT_TRUE(test_child::Eventually([] { return !platform::CurrentSound().pending; }));
  const platform::SoundState frame12 = platform::CurrentSound();
  EXPECT_NE(frame12.lastStarted.find("sound/bomb.wav"), std::string::npos) << frame12.lastStarted;
  Paint(RECT{0, 0, 1, 1});
  Paint(RECT{0, 0, 1, 1});
  EXPECT_EQ(platform::CurrentSound().accepted, before + 1) << "extra paints of the same step stay silent";

  // A null name stops the current sound and is not counted as a play, so the last check can still
  // compare with before + 1.
  PlaySoundW(nullptr, nullptr, 0);
  Player().StopAll();
  Gift(48, 1).Play();
  // Twelve ticks bring the new effect to the same sounding frame as before, so the foreground
  // window is the only difference.
  Ticks(12);
  ::SetForegroundWindow(host_.hwnd());
  Paint(RECT{0, 0, 1, 1});
  EXPECT_EQ(platform::CurrentSound().accepted, before + 1) << "a room in the background is silent";
}

}  // namespace
