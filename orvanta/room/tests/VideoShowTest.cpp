// The video view in a real room window on the Orvanta skin: start and stop texts, pictures composed
// from the ring at any size, the newest picture first, and the volume settings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KChannelMsg.pb.h"
#include "common/CommonLog.h"
#include "common/DrawHelpers.h"
#include "common/SkinContext.h"
#include "common/SkinStartup.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/Net/NetDispatch.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/ProgramContext.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/app/web/ObserverManage.h"
#include "orvanta/gifts/events/ActivityWndPlacer.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "orvanta/room/video/AudioOutput.h"
#include "orvanta/room/video/SlotRing.h"
#include "platform/display/display.h"
#include "platform/skin/skl_controls.h"
#include "platform/skin/skl_menu.h"
#include "platform/skin/skl_test_api.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/win32.h"
#include "testing/app_fixture.h"
#include "testing/eventually.h"
#include "testing/room_fixture.h"
#include "testing/scripted_random.h"

namespace {

namespace st = skl::testing;

void Pump() {
  orvanta_test::DrainMessages();
}

// A picture of one colour, packed BGR rows as the player hands them over.
std::vector<uint8_t> Picture(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h * 3);
  for (size_t i = 0; i < p.size(); i += 3) {
    p[i] = b;
    p[i + 1] = g;
    p[i + 2] = r;
  }
  return p;
}

class VideoShow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    platform::display::StartHeadless();
    skin_ = SKLGetSKLFacade()->OpenSkinW(u"skin\\Orvanta.skl", u"skin\\Orvanta.skn", 0, 0, 0);
  }
  void SetUp() override {
    ASSERT_NE(skin_, nullptr);
    orvanta_test::UseOrvantaSkin(skin_, context_, host_.hwnd());
    me_.m_dwUserId = 10001;
    ASSERT_EQ(CreateVideoRoomMainWnd(), 1);
    room_ = GetLiveRoomWindow();
    ASSERT_NE(room_, nullptr);
    Pump();
    VideoFrameRing().Reset();
  }
  void TearDown() override {
    if (GetLiveRoomWindow()) GetLiveRoomWindow()->CWnd::DestroyWindow();
    Pump();
    SetCommonLog(nullptr);
  }
  CVideoShowObj& view() { return room_->m_videoShow; }
  std::u16string ReadyText() {
    auto* text = dynamic_cast<CSKLStaticCom*>(st::Find(room_->GetSafeHwnd(), u"Static_Ready"));
    return text ? std::u16string(text->GetText()) : u"<none>";
  }
  // The composed colour at the middle of the picture, as 0xRRGGBB.
  uint32_t Middle() {
    int w = 0, h = 0;
    const uint32_t* px = view().GetComposedPixels(&w, &h);
    if (!px || w <= 0 || h <= 0) return 0xFFFFFFFF;
    return px[static_cast<size_t>(h / 2) * w + w / 2] & 0xFFFFFF;
  }

  static inline CSKLRes* skin_ = nullptr;
  orvanta_test::ShellSingletons shell_;
  CObserverManage observers_;
  orvanta_test::FakeHost host_;
  CProgramContext context_;
  CMainCharacter me_;
  CVideoChannelInfo channel_;
  orvanta_test::RecordingNetService net_;
  CVideoRoomMainWnd* room_ = nullptr;
};

TEST_F(VideoShow, StartShowsTheWaitingTextAndStopTheIdleTextOverTheLastPicture) {
  EXPECT_EQ(ReadyText(), u"暂无直播．．．");
  view().StartVideo(0);
  EXPECT_FALSE(view().IsLive());
  view().StartVideo(20001);
  EXPECT_TRUE(view().IsLive());
  EXPECT_EQ(ReadyText(), u"主播正在路上，请稍候．．．");
  ASSERT_NE(view().GetVideoCtrl(), nullptr);
  EXPECT_TRUE(view().GetVideoCtrl()->IsVisible());
  const std::vector<uint8_t> red = Picture(64, 48, 0, 0, 255);
  PushVideoFrame(red.data(), static_cast<int>(red.size()), 64, 48);
  view().RenderFrame();
  EXPECT_EQ(Middle(), 0xFF0000u);
  view().StopVideo();
  EXPECT_FALSE(view().IsLive());
  EXPECT_FALSE(view().GetPlayer().IsRunning());
  EXPECT_EQ(ReadyText(), u"暂无直播．．．");
  EXPECT_FALSE(st::Find(room_->GetSafeHwnd(), u"UIForm_VideoLive")->IsVisible());
  EXPECT_EQ(Middle(), 0xFF0000u);  // the last picture stays
}

// Each render shows the newest full slot and frees the older ones; any size, any stride.
TEST_F(VideoShow, RendersTheNewestPictureAtAnySize) {
  view().StartVideo(20001);
  const struct {
    int w, h;
    uint8_t b, g, r;
    uint32_t rgb;
  } frames[] = {{854, 480, 255, 0, 0, 0x0000FF},
                {320, 240, 0, 255, 0, 0x00FF00},
                {7, 5, 0, 0, 255, 0xFF0000},
                {1280, 720, 10, 20, 30, 0x1E140A}};
  for (const auto& f : frames) {
    SCOPED_TRACE(f.w);
    const std::vector<uint8_t> old = Picture(f.w, f.h, 1, 2, 3);
    const std::vector<uint8_t> now = Picture(f.w, f.h, f.b, f.g, f.r);
    PushVideoFrame(old.data(), static_cast<int>(old.size()), f.w, f.h);
    PushVideoFrame(old.data(), static_cast<int>(old.size()), f.w, f.h);
    PushVideoFrame(now.data(), static_cast<int>(now.size()), f.w, f.h);
    view().RenderFrame();
    EXPECT_EQ(Middle(), f.rgb);
    EXPECT_EQ(VideoFrameRing().Front(), nullptr);  // nothing left behind
  }
  view().StopVideo();
}

// A picture at the view's size, as the player hands it over, is shown pixel for pixel, again on a
// render that finds no newer one; then a smaller picture is scaled over the whole view.
TEST_F(VideoShow, APictureAtTheViewsSizeIsShownPixelForPixel) {
  view().StartVideo(20001);
  ASSERT_NE(view().GetVideoCtrl(), nullptr);
  const RECT rc = view().GetVideoCtrl()->GetRect();
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  ASSERT_GT(w, 8);
  ASSERT_GT(h, 8);
  std::vector<uint8_t> picture(static_cast<size_t>(w) * h * 3);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 7 + i / 5);
  PushVideoFrame(picture.data(), static_cast<int>(picture.size()), w, h);
  // The middle half of the picture: the overlays lie along its edges.
  auto expectPicture = [&] {
    int cw = 0, ch = 0;
    const uint32_t* px = view().GetComposedPixels(&cw, &ch);
    ASSERT_NE(px, nullptr);
    ASSERT_EQ(cw, w);
    ASSERT_EQ(ch, h);
    for (int y = h / 4; y < h * 3 / 4; ++y)
      for (int x = w / 4; x < w * 3 / 4; ++x) {
        const uint8_t* bgr = &picture[(static_cast<size_t>(y) * w + x) * 3];
        const uint32_t want =
            0xFF000000u | static_cast<uint32_t>(bgr[2]) << 16 | static_cast<uint32_t>(bgr[1]) << 8 | bgr[0];
        ASSERT_EQ(px[static_cast<size_t>(y) * w + x], want) << x << "," << y;
      }
  };
  view().RenderFrame();
  expectPicture();
  view().RenderFrame();
  expectPicture();
  const std::vector<uint8_t> small = Picture(w / 2, h / 2, 40, 50, 60);
  PushVideoFrame(small.data(), static_cast<int>(small.size()), w / 2, h / 2);
  view().RenderFrame();
  EXPECT_EQ(Middle(), 0x3C3228u);
  view().StopVideo();
}

TEST_F(VideoShow, VolumeAndMuteGoToTheAudioOutputAndMainCharIni) {
  auto* slider = dynamic_cast<CSKLSliderbarCom*>(view().GetVolumeSlider());
  auto* speaker = dynamic_cast<CSKLCheckBoxCom*>(view().GetSpeakerCheck());
  ASSERT_NE(slider, nullptr);
  ASSERT_NE(speaker, nullptr);
  EXPECT_EQ(slider->GetRangeMax(), 128);
  slider->SetPos(64);
  room_->SendMessage(WM_SKL_SLIDERTRACK, reinterpret_cast<WPARAM>(slider), 0);
  EXPECT_EQ(CAudioOutput::GetInstance()->GetVolume(), 64u);
  EXPECT_EQ(shell_.settings.GetVoiceSetupInt("VolumeNum", -1), 64);
  speaker->SetValue(1);
  room_->SendMessage(WM_SKL_CHECKCHANGED, reinterpret_cast<WPARAM>(speaker), 1);
  EXPECT_TRUE(CAudioOutput::GetInstance()->IsMuted());
  EXPECT_EQ(shell_.settings.GetVoiceSetupInt("bForbitVolume", -1), 1);
  speaker->SetValue(0);
  room_->SendMessage(WM_SKL_CHECKCHANGED, reinterpret_cast<WPARAM>(speaker), 0);
  EXPECT_FALSE(CAudioOutput::GetInstance()->IsMuted());
  EXPECT_EQ(shell_.settings.GetVoiceSetupInt("bForbitVolume", -1), 0);
}

// The follow toggle and its reply: only a well-typed reply with code 0 changes the state; the
// button is disabled while the request is out.
TEST_F(VideoShow, FollowToggleAndItsReplies) {
  channel_.m_performer.id = 20001;
  CVideoSingerInfoObj& singer = view().GetSingerInfo();
  CSkinObjResBaseCom* fans = singer.GetFansButton();
  ASSERT_NE(fans, nullptr);
  const struct {
    uint32_t before;
    bool fromTask;
    bool ok;
    const char* reply;
    uint32_t after;
    bool singerText;  // {"bSinger": false} to the host
  } cases[] = {
      {0, false, true, R"({"code":0,"error":"","data":{}})", 1, false},
      {0, true, true, R"({"code":0,"error":"","data":{}})", 1, true},
      {1, true, true, R"({"code":0,"error":"","data":{}})", 0, false},
      {0, false, true, R"({"code":100,"error":"limit","data":{}})", 0, false},
      {0, false, false, R"({"code":0,"error":"","data":{}})", 0, false},
      {0, false, true, "<html>", 0, false},
      {0, false, true, R"({"code":"0","error":"","data":{}})", 0, false},
      {0, false, true, R"({"code":-1,"error":"","data":{}})", 0, false},
      {0, false, true, R"({"code":0,"error":"","data":[]})", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    singer.SetFollowState(c.before);
    host_.records.clear();
    singer.ToggleFollow(c.fromTask);  // an unfollow's question takes its first button here
    EXPECT_FALSE(fans->IsEnabled());
    singer.ToggleFollow(c.fromTask);  // pending: nothing more
    singer.OnFollowReply(c.ok, reinterpret_cast<const unsigned char*>(c.reply), strlen(c.reply));
    EXPECT_TRUE(fans->IsEnabled());
    EXPECT_EQ(singer.GetFollowState(), c.after);
    bool singerText = false;
    for (const auto& r : host_.records) {
      const std::string bytes(r.begin(), r.end());
      if (r.size() > 2 && r[0] == 14 && bytes.find("\"bSinger\" : false") != std::string::npos)
        singerText = true;
    }
    EXPECT_EQ(singerText, c.singerText);
  }
  me_.m_bGuest = 1;
  singer.ToggleFollow(false);
  EXPECT_TRUE(fans->IsEnabled());  // a guest only gets the tip
  me_.m_bGuest = 0;
}

// The server's notice goes through the channel's router to the anchor panel.
TEST_F(VideoShow, TheFansNumberFollowsTheCurrentPerformersNotice) {
  channel_.m_performer.id = 20001;
  CVideoSingerInfoObj& singer = view().GetSingerInfo();
  auto* fans = dynamic_cast<CSKLTextControlCom*>(singer.GetFansButton());
  ASSERT_NE(fans, nullptr);
  auto dispatch = [](uint32_t performer, uint32_t count) {
    KChannelMsg::NotifySingerFollowChangeKChannel notice;
    notice.set_msg(eNotifySingerFollowChangeKChannel);
    notice.set_performerid(performer);
    notice.set_follownumber(count);
    const std::string payload = notice.SerializeAsString();
    DispatchNetMessage(payload.data(), static_cast<int>(payload.size()));
  };
  dispatch(30003, 77);
  EXPECT_EQ(std::u16string(fans->GetText()), u"0");
  dispatch(20001, 4242);
  EXPECT_EQ(std::u16string(fans->GetText()), u"4242");
  dispatch(20001, 0);
  EXPECT_EQ(std::u16string(fans->GetText()), u"0");
}

// The report menu offers the performer item (722) only while a performer is on the air; the head
// and the name of the anchor panel show that performer's card through the host.
TEST_F(VideoShow, ReportMenuAndAnchorClicks) {
  CSkinObjResBaseCom* report = st::Find(room_->GetSafeHwnd(), u"Button_Report");
  ASSERT_NE(report, nullptr);
  for (const uint32_t performer : {0u, 20001u}) {
    SCOPED_TRACE(performer);
    channel_.m_performer.id = performer;
    EXPECT_EQ(view().OnClick(report), 0);
    CSKLPopupMenuCom* menu = CSKLPopupMenuCom::OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->IsItemVisible(722) != FALSE, performer != 0);
    EXPECT_TRUE(menu->IsItemVisible(720));
    menu->Close();
  }
  host_.records.clear();
  EXPECT_EQ(view().OnClick(st::Find(room_->GetSafeHwnd(), u"Static_SingerName")), 1);
  ASSERT_EQ(host_.records.size(), 1u);
  const std::vector<uint8_t> card = {1, 0, 4, 0, 0, 0, 0x21, 0x4E, 0, 0};  // kind 1, code 4, user 20001
  EXPECT_EQ(host_.records[0], card);
  channel_.m_performer.id = 0;
  EXPECT_EQ(view().OnClick(st::Find(room_->GetSafeHwnd(), u"LogoObj_SingerHead")), 1);
  EXPECT_EQ(host_.records.size(), 1u);  // nobody on the air: nothing to show
}

// Both head logos (40 and 48 px, sizes without a mask of their own) get a round picture, made at the
// next masked size; a picture that cannot be loaded leaves the previous one.
TEST_F(VideoShow, HeadPicturesAreRoundAndOneThatCannotLoadLeavesThePrevious) {
  const std::string bin = platform::NativePath((GetExeDir() + u"../bin/").str());
  GetSetupConfig()->Load(GetExeDir() + u"../bin/Orvanta_setup.ini");  // the store's key
  CRcDbManager store(RcDbLocations{bin, ""});
  context_.m_hResourceDlls[3] = LoadLibraryW(GetExeDir() + u"../bin/packdelta.dll");  // the default heads
  ASSERT_NE(context_.m_hResourceDlls[3], nullptr);
  const struct {
    const char16_t* logo;
    int size;
  } cases[] = {{u"LogoObj_SingerHead", 44}, {u"LogoObj_MyHead", 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    auto* logo = dynamic_cast<CSKLLogoObjCom*>(st::Find(room_->GetSafeHwnd(), c.logo));
    ASSERT_NE(logo, nullptr);
    auto setHead = [&](uint32_t custom, const std::string& path) {
      if (c.size == 44)
        view().GetSingerInfo().SetHeadImage(custom, 3, path);
      else
        room_->m_myInfo.SetHeadImage(custom, 3, AnsiToWide(path));
    };
    setHead(0, "");
    const HBITMAP round = logo->GetImageHandle();
    ASSERT_NE(round, nullptr);
    std::unique_ptr<Gdiplus::Bitmap> picture(CreateBitmapFromHBITMAP(round));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(static_cast<int>(picture->GetWidth()), c.size);
    Gdiplus::Color corner, centre;
    picture->GetPixel(1, 1, &corner);
    picture->GetPixel(c.size / 2, c.size / 2, &centre);
    EXPECT_EQ(corner.GetA(), 0);
    EXPECT_EQ(centre.GetA(), 255);
    setHead(1, "/no/such/head.png");  // a custom picture that is missing falls back to default 1
    EXPECT_NE(logo->GetImageHandle(), round);
    const HBITMAP previous = logo->GetImageHandle();
    FreeLibrary(context_.m_hResourceDlls[3]);
    context_.m_hResourceDlls[3] = nullptr;  // no default heads: nothing loads
    setHead(0, "");
    EXPECT_EQ(logo->GetImageHandle(), previous);
    context_.m_hResourceDlls[3] = LoadLibraryW(GetExeDir() + u"../bin/packdelta.dll");
  }
  if (context_.m_hResourceDlls[3]) FreeLibrary(context_.m_hResourceDlls[3]);
  context_.m_hResourceDlls[3] = nullptr;
  ASSERT_NE(room_->m_myInfo.GetNickNameStatic(), nullptr);
  EXPECT_EQ(std::u16string(room_->m_myInfo.GetNickNameStatic()->GetText()),
            u"10001");  // the own id until the nick
}

// Each click on the picture asks the channel for one free item, drawn from 0, 1, 3 and 4 (never 2).
TEST_F(VideoShow, AClickOnThePictureAsksForOneFreeItem) {
  orvanta_test::ScriptedRandom random({0, 1, 2, 3, 6});
  channel_.m_nChannelId = 3000000000ull;
  net_.capture = true;
  ASSERT_NE(view().GetVideoCtrl(), nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(view().OnClick(view().GetVideoCtrl()), 0);
  std::vector<uint32_t> items;
  for (const std::vector<uint8_t>& bytes : net_.sent) {
    KChannelMsg::RequestFreePresentItemKChannel request;
    ASSERT_TRUE(request.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_EQ(request.msg(), eRequestFreePresentItemKChannel);
    EXPECT_EQ(request.userid(), 10001u);
    EXPECT_EQ(request.channelid(), 3000000000ull);
    EXPECT_EQ(request.idx(), 0u);
    EXPECT_EQ(request.clientflag(), 0u);
    items.push_back(request.freeitemid());
  }
  EXPECT_EQ(items, (std::vector<uint32_t>{0, 1, 3, 4, 3}));
}

// The performer going off the air, through the channel's notice: the idle text over the last
// picture, the live area hidden, the play thread ended and no retry left to start it again.
TEST_F(VideoShow, AnUnperformKeepsTheLastPictureAndNothingRestarts) {
  channel_.m_nChannelId = 3000000000ull;
  room_->OnNotifyUserPerform([] {
    KChannelMsg::NotifyUserPerformKChannel n;
    n.set_userid(20001);
    n.set_channelid(3000000000ull);
    return n;
  }());
  ASSERT_TRUE(view().IsLive());
  // The stream is refused: the player ends with code 1 and the room's restart waits its turn.
  view().GetPlayer().SetStreamUrl("rtmp://127.0.0.1:1/mobile/20001");
  view().GetPlayer().StartPlayThread();
  test_child::Eventually([&] { return !view().GetPlayer().IsRunning(); }, std::chrono::seconds(5));
  const std::vector<uint8_t> green = Picture(64, 48, 0, 255, 0);
  PushVideoFrame(green.data(), static_cast<int>(green.size()), 64, 48);
  view().RenderFrame();
  ASSERT_EQ(Middle(), 0x00FF00u);
  SendMessageW(room_->GetSafeHwnd(), WM_PLAYER_EXIT, kPlayerOpenFailed, 0);  // paced: a retry is armed
  EXPECT_TRUE(view().GetPlayer().IsRetryArmed());
  room_->OnNotifyUserUnPerform([] {
    KChannelMsg::NotifyUserUnPerformKChannel n;
    n.set_userid(20001);
    n.set_channelid(3000000000ull);
    return n;
  }());
  EXPECT_FALSE(view().IsLive());
  EXPECT_EQ(ReadyText(), u"暂无直播．．．");
  EXPECT_FALSE(st::Find(room_->GetSafeHwnd(), u"UIForm_VideoLive")->IsVisible());
  EXPECT_EQ(Middle(), 0x00FF00u);  // the last picture stays
  EXPECT_FALSE(view().GetPlayer().IsRetryArmed());
  platform::AdvanceClockForTesting(Cffplay::kRetryMs + 50);
  shell_.timers.OnTick();
  Pump();
  EXPECT_FALSE(view().GetPlayer().IsRunning());
  SendMessageW(room_->GetSafeHwnd(), WM_PLAYER_EXIT, kPlayerOpenFailed,
               0);  // a late report: nobody on the air
  EXPECT_FALSE(view().GetPlayer().IsRunning());
  EXPECT_FALSE(view().GetPlayer().IsRetryArmed());
}

// A window taller than its anchor is centred on it; a smaller one hangs 10 px below the anchor's top.
TEST_F(VideoShow, TheActivityWindowIsPlacedOverItsAnchor) {
  CSkinObjResBaseCom* anchor = st::Find(room_->GetSafeHwnd(), u"UIForm_RightBottom");
  ASSERT_NE(anchor, nullptr);
  const RECT a = anchor->GetRect();
  POINT top{a.left, a.top};
  ClientToScreen(room_->GetSafeHwnd(), &top);
  const int aw = a.right - a.left, ah = a.bottom - a.top;
  for (const int height : {ah + 100, ah / 2}) {
    SCOPED_TRACE(height);
    HWND window = CreateWindowExW(0, u"OrvantaWnd", u"", WS_POPUP, 0, 0, 120, height, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    CActivityWndPlacer placer;
    placer.SetAnchor(anchor, room_);
    placer.Attach(window);
    RECT w{};
    GetWindowRect(window, &w);
    EXPECT_EQ(w.left, top.x + (aw - 120) / 2);
    EXPECT_EQ(w.top, height > ah ? top.y + (ah - height) / 2 : top.y + 10);
    DestroyWindow(window);
    placer.Reposition();  // no window any more: nothing happens
  }
}

}  // namespace
