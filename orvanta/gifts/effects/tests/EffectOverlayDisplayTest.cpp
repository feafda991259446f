// The effect overlay on a real X server: a catalogue gift maps "礼物特效" at the room's top-left
// corner without taking the activation, the screen under its tier background changes, a click on a
// transparent pixel of it reaches the room under it, and it unmaps after its last tick.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/res/DllRcImageManager.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/app/web/ObserverManage.h"
#include "orvanta/gifts/BannerNotices.h"
#include "orvanta/gifts/effects/EffectPlayWnd.h"
#include "orvanta/room/model/ChannelSceneHelper.h"
#include "platform/win/files.h"
#include "platform/win/resources.h"
#include "platform/win/window.h"
#include "testing/pump_until.h"
#include "testing/room_fixture.h"
// clang-format off
// Last: Xlib defines None, Bool and Status as macros.
#include "testing/private_x_server.h"
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
// clang-format on

namespace {

const auto* const kServer =
    testing::AddGlobalTestEnvironment(new display_test::PrivateXServer("1280x1024x24"));

class OneGift : public IGiftCatalogue {
 public:
  bool FindItemPrice(uint32_t itemId, uint32_t* price) const override {
    *price = 1000;
    return itemId == 5;
  }
  uint32_t GetPlayPicCount(uint32_t itemId, uint32_t) const override { return itemId == 5 ? 3 : 0; }
  bool FindSceneGeometry(uint32_t itemId, GiftSceneGeometry* g) const override {
    *g = GiftSceneGeometry{20, 30, 6, 160, 160, 0, 0};
    return itemId == 5;
  }
};

// The room fixture on the X server instead of headless.
class OverlayOnScreen : public orvanta_test::RoomFixture {
 protected:
  static void SetUpTestSuite() {
    if (!getenv("DISPLAY")) return;
    platform::display::Stop();  // the test support starts headless
    if (platform::display::Start() != platform::display::Mode::kX11) return;
    skin_ = SKLGetSKLFacade()->OpenSkinW(u"skin\\Orvanta.skl", u"skin\\Orvanta.skn", 0, 0, 0);
  }
  // The display goes before the private server does.
  static void TearDownTestSuite() { platform::display::Stop(); }
  void SetUp() override {
    if (platform::display::CurrentMode() != platform::display::Mode::kX11) GTEST_SKIP() << "no X display";
    RoomFixture::SetUp();
    if (HasFatalFailure()) return;
    GetChannelSceneHelper();
    SetGiftCatalogue(&catalogue_);
    dpy_ = XOpenDisplay(nullptr);
    ASSERT_NE(dpy_, nullptr);
    ::SetWindowPos(hwnd(), nullptr, 60, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::SetForegroundWindow(hwnd());
    Pump(600);
  }
  void TearDown() override {
    if (g_pEffectPlayWnd) g_pEffectPlayWnd->GetGiftPlayer().StopAll();
    SetGiftCatalogue(GetChannelSceneHelper());
    if (dpy_) XCloseDisplay(dpy_);
    RoomFixture::TearDown();
  }
  static void Pump(int ms) {
    test_child::PumpFor(std::chrono::milliseconds(ms), orvanta_test::DrainMessages);
  }
  static bool PumpUntil(const std::function<bool()>& done) {
    return test_child::PumpUntil(done, std::chrono::seconds(30), orvanta_test::DrainMessages);
  }
  // The screen's pixels in a box, as the X server shows them.
  std::vector<uint32_t> Screen(int x, int y, int w, int h) {
    XImage* image = XGetImage(dpy_, DefaultRootWindow(dpy_), x, y, w, h, AllPlanes, ZPixmap);
    std::vector<uint32_t> pixels;
    if (!image) return pixels;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) pixels.push_back(static_cast<uint32_t>(XGetPixel(image, i, j)) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
  }
  int MapState(HWND window) {
    XWindowAttributes a{};
    const unsigned long x = platform::display::NativeWindowOf(window);
    if (!x || !XGetWindowAttributes(dpy_, x, &a)) return IsUnmapped;
    return a.map_state;
  }

  static ImagePackModules Packs() {
    ImagePackModules packs{};
    const char* names[] = {"packalpha", "packbeta",  "packgamma", "packdelta",
                           "packeps_1", "packeps_2", "packeps_3", "packeps_4"};
    for (size_t i = 0; i < packs.size(); ++i)
      packs[i] = LoadLibraryW(platform::Utf8ToUtf16(Bin() + names[i] + ".dll").c_str());
    return packs;
  }
  static std::string Bin() { return platform::NativePath((GetExeDir() + u"../bin/").str()); }
  const bool keyed_ = (GetSetupConfig()->Load(GetExeDir() + u"../bin/Orvanta_setup.ini"), true);
  CRcDbManager store_{RcDbLocations{Bin(), ""}};
  CDllRcImageManager packs_{Packs(), &store_};
  CObserverManage observers_;
  OneGift catalogue_;
  Display* dpy_ = nullptr;
};

// Counts the room window's button presses, then lets the room handle them.
WNDPROC g_roomProc = nullptr;
int g_roomPresses = 0;
LRESULT CountPresses(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_LBUTTONDOWN) ++g_roomPresses;
  return CallWindowProcW(g_roomProc, hwnd, msg, wParam, lParam);
}

TEST_F(OverlayOnScreen, AGiftMapsTheOverlayOverTheRoomAndClicksPassItsClearPixels) {
  RECT room{};
  ::GetWindowRect(hwnd(), &room);
  const std::vector<uint32_t> before = Screen(room.left + 380, room.top + 340, 200, 150);

  GiftEffectInfo gift;
  gift.presenterid = 30003;
  gift.itemid = 5;
  gift.itemnum = 10;
  std::strcpy(gift.presenternickname, "A");
  gift.Play();
  ASSERT_TRUE(g_pEffectPlayWnd && g_pEffectPlayWnd->GetSafeHwnd());
  const HWND overlay = g_pEffectPlayWnd->GetSafeHwnd();
  PumpUntil([&] {
    return MapState(overlay) == IsViewable && Screen(room.left + 380, room.top + 340, 200, 150) != before;
  });
  EXPECT_EQ(MapState(overlay), IsViewable);
  Window child = 0;
  int x = 0, y = 0;
  XTranslateCoordinates(dpy_, platform::display::NativeWindowOf(overlay), DefaultRootWindow(dpy_), 0, 0, &x,
                        &y, &child);
  EXPECT_EQ((std::pair<int, int>{x, y}), (std::pair<int, int>{room.left, room.top}))
      << "the room's top-left corner";
  EXPECT_EQ(::GetForegroundWindow(), hwnd()) << "the room stays the active window";
  EXPECT_NE(Screen(room.left + 380, room.top + 340, 200, 150), before) << "the tier background shows";

  // A press where the overlay is clear (the room's left edge, under the title bar, which would
  // start a move) reaches the room.
  g_roomProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd(), GWLP_WNDPROC));
  SetWindowLongPtrW(hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountPresses));
  g_roomPresses = 0;
  XTestFakeMotionEvent(dpy_, -1, room.left + 50, room.top + 60, 0);
  XTestFakeButtonEvent(dpy_, 1, True, 0);
  XTestFakeButtonEvent(dpy_, 1, False, 0);
  XFlush(dpy_);
  Pump(400);  // the whole click, and nothing more
  SetWindowLongPtrW(hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_roomProc));
  EXPECT_EQ(g_roomPresses, 1);

  // Play count 3: the fourth tick ends the effect and the overlay goes.
  for (int tick = 0; tick < 3; ++tick) g_pEffectPlayWnd->GetGiftPlayer().OnTimer(kGiftFrameTimer);
  Pump(200);
  EXPECT_EQ(MapState(overlay), IsViewable);
  g_pEffectPlayWnd->GetGiftPlayer().OnTimer(kGiftFrameTimer);
  PumpUntil([&] {
    return MapState(overlay) != IsViewable && Screen(room.left + 380, room.top + 340, 200, 150) == before;
  });
  EXPECT_NE(MapState(overlay), IsViewable);
  EXPECT_EQ(Screen(room.left + 380, room.top + 340, 200, 150), before);
}

// A horn's banner over the room, clicked through the X server where its text stands: the host is
// sent to the banner's channel, though the pointer has moved on before the program hears of the
// click, and again while a mount's entry plays over the banner.
TEST_F(OverlayOnScreen, AClickOnTheBannerSendsTheHostToItsChannel) {
  KChannelMsg::NotifyHornToChannel horn;
  horn.set_json(
      "{\"type\":1,\"txt\":\"" +
      WideToAnsi(CString(u"[channelid=123]小明在123频道送出了[font=FF4040]超级火箭[/font][/channelid]")) +
      "\"}");
  OnNotifyHorn(horn);
  ASSERT_TRUE(g_pEffectPlayWnd && g_pEffectPlayWnd->GetSafeHwnd());
  CBroadcastEffectObj& banner = g_pEffectPlayWnd->GetBroadcastPlayer();
  banner.OnTimer(CBroadcastEffectObj::kTimerId);  // the first tick brings the text to the left edge
  PumpUntil([&] { return MapState(g_pEffectPlayWnd->GetSafeHwnd()) == IsViewable; });
  ASSERT_EQ(MapState(g_pEffectPlayWnd->GetSafeHwnd()), IsViewable);
  RECT room{};
  ::GetWindowRect(hwnd(), &room);
  const RECT control = banner.GetControl()->GetRect();
  const std::vector<uint8_t> toChannel{1, 0, 18, 0, 0, 0, 123, 0, 0, 0};
  const auto clickTheBanner = [&] {
    host_.records.clear();
    XTestFakeMotionEvent(dpy_, -1, room.left + control.left + 14,
                         room.top + (control.top + control.bottom) / 2, 0);
    XTestFakeButtonEvent(dpy_, 1, True, 0);
    XTestFakeButtonEvent(dpy_, 1, False, 0);
    XTestFakeMotionEvent(dpy_, -1, room.left + 600, room.top + 650, 0);
    XFlush(dpy_);
    Pump(400);  // the whole click and the move away, and nothing more
    return host_.records;
  };
  EXPECT_EQ(clickTheBanner(), (std::vector<std::vector<uint8_t>>{toChannel}));

  // A sweetheart mount of 1000 x 600 frames lies over the banner.
  CMountEnterEffectObj& mount = g_pEffectPlayWnd->GetMountPlayer();
  MountEnterInfo rider;
  rider.cherishid = 30003;
  rider.mountid = 10001;
  mount.AddEntry(rider);
  mount.OnHeadImage(30003, 0, 5, u"");
  ASSERT_EQ(mount.Playing(), 1u);
  mount.OnTimer(CMountEnterEffectObj::kTimerId);
  Pump(300);
  EXPECT_EQ(clickTheBanner(), (std::vector<std::vector<uint8_t>>{toChannel}));

  for (int i = 0; i < 100 && mount.Playing() > 0; ++i) mount.OnTimer(CMountEnterEffectObj::kTimerId);
  for (int i = 0; i < 1000 && !banner.Queue().Empty(); ++i) banner.OnTimer(CBroadcastEffectObj::kTimerId);
}

}  // namespace
