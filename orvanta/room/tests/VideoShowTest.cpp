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
#include "orvanta/room/VideoRoomMainWnd.h"
#include "orvanta/room/video/AudioOutput.h"
#include "orvanta/room/video/SlotRing.h"
#include "platform/display/display.h"
#include "platform/skin/skl_controls.h"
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

}  // namespace
