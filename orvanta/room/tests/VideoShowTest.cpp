// The video view in a real room window on the Orvanta skin: start and stop texts, pictures composed
// from the ring at any size, the newest picture first, and the volume settings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/CommonLog.h"
#include "common/SkinContext.h"
#include "common/SkinStartup.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/ProgramContext.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/web/ObserverManage.h"
#include "orvanta/gifts/events/ActivityWndPlacer.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "orvanta/room/video/AudioOutput.h"
#include "orvanta/room/video/SlotRing.h"
#include "platform/display/display.h"
#include "platform/skin/skl_controls.h"
#include "platform/skin/skl_menu.h"
#include "platform/skin/skl_test_api.h"
#include "platform/win/win32.h"
#include "testing/app_fixture.h"

namespace {

namespace st = skl::testing;

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message != WM_QUIT) DispatchMessageW(&msg);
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
    SetCommonLog(&WriteLog);
    SkinContext& c = GetSkinContext();
    c = SkinContext{};
    c.skin = skin_;
    c.program = SkinProgram::kOrvanta;
    context_.SetHostWindow(host_.hwnd());
    context_.m_pSkin = skin_;
    RegisterProgramWndClass(u"OrvantaWnd", nullptr, nullptr, &CommonLog);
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
  CClientNetService net_;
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

TEST_F(VideoShow, TheFansNumberFollowsTheCurrentPerformersNotice) {
  channel_.m_performer.id = 20001;
  CVideoSingerInfoObj& singer = view().GetSingerInfo();
  auto* fans = dynamic_cast<CSKLTextControlCom*>(singer.GetFansButton());
  ASSERT_NE(fans, nullptr);
  KChannelMsg::NotifySingerFollowChangeKChannel notice;
  notice.set_performerid(30003);
  notice.set_follownumber(77);
  EXPECT_FALSE(singer.OnNotifySingerFollowChange(notice));
  EXPECT_EQ(std::u16string(fans->GetText()), u"0");
  notice.set_performerid(20001);
  EXPECT_TRUE(singer.OnNotifySingerFollowChange(notice));
  EXPECT_EQ(std::u16string(fans->GetText()), u"77");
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

// The skin's head logos are 40 and 48 px, sizes without a circle mask: the picture is not set and
// the previous one stays.
TEST_F(VideoShow, AHeadPictureThatCannotBeCutLeavesThePreviousOne) {
  auto* singerHead = dynamic_cast<CSKLLogoObjCom*>(st::Find(room_->GetSafeHwnd(), u"LogoObj_SingerHead"));
  ASSERT_NE(singerHead, nullptr);
  context_.m_hResourceDlls[3] = LoadLibraryW(GetExeDir() + u"../bin/packdelta.dll");  // the default heads
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 40;
  info.bmiHeader.biHeight = 40;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP previous = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  singerHead->SetImageHandle(previous);
  view().GetSingerInfo().SetHeadImage(0, 3, "");
  view().GetSingerInfo().SetHeadImage(1, 3, "/no/such/head.png");
  EXPECT_EQ(singerHead->GetImageHandle(), previous);
  if (context_.m_hResourceDlls[3]) FreeLibrary(context_.m_hResourceDlls[3]);
  context_.m_hResourceDlls[3] = nullptr;
  ASSERT_NE(room_->m_myInfo.GetNickNameStatic(), nullptr);
  EXPECT_EQ(std::u16string(room_->m_myInfo.GetNickNameStatic()->GetText()),
            u"10001");  // the own id until the nick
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
