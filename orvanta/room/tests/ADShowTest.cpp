// The ad panel on the real room skin: one radio box per ad, centred 30 px apart, the first selected;
// a radio click jumps to its ad; the rotation timer runs for two or more ads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/CommonLog.h"
#include "common/SkinContext.h"
#include "common/SkinStartup.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/ProgramContext.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/web/HttpObserver.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "platform/display/display.h"
#include "platform/skin/skl_controls.h"
#include "platform/skin/skl_test_api.h"
#include "testing/app_fixture.h"
#include "testing/room_fixture.h"

namespace {

namespace st = skl::testing;

using AdShow = orvanta_test::RoomFixture;

TEST_F(AdShow, EachAdGetsARadioBoxAndARadioClickJumpsToItsAd) {
  const std::string reply = R"({"code":0,"error":"","data":{"list":[)"
                            R"({"id":"5","title":"a","pic":"ads/a.png","url":"","priority":"3"},)"
                            R"({"id":"9","title":"b","pic":"ads/..","url":"","priority":"7"},)"
                            R"({"id":"2","title":"c","pic":"ads/c.png","url":"","priority":"7"}]}})";
  CADShowObj& ads = room_->m_adShow;
  ads.OnAdListReply(true, reinterpret_cast<const uint8_t*>(reply.data()), reply.size());
  ASSERT_EQ(ads.Carousel().Ads().size(), 3u);
  CSkinObjResBaseCom* list = st::Find(room_->GetSafeHwnd(), u"UIForm_ADSelectList");
  ASSERT_NE(list, nullptr);
  const RECT l = list->GetRect();
  for (size_t i = 0; i < 3; ++i) {
    CSkinObjResBaseCom* radio = ads.RadioOf(i);
    ASSERT_NE(radio, nullptr) << i;
    EXPECT_EQ(radio->GetRect().left, l.left + (l.right - l.left - 90) / 2 + 30 * static_cast<LONG>(i) + 15);
    EXPECT_EQ(radio->GetUserData(), static_cast<DWORD_PTR>(ads.Carousel().Ads()[i].id));
  }
  bool timer = false;
  for (const TimerEntry& e : shell_.timers.entries())
    timer |= e.pCallBack == &ads && e.nId == 1125 && e.bActive;
  EXPECT_TRUE(timer);
  EXPECT_EQ(ads.OnClick(ads.RadioOf(2)), 1);
  EXPECT_EQ(ads.Carousel().Current(), 2u);
  EXPECT_EQ(ads.OnClick(list), 0);
  // The downloads started for the usable names end before the test does.
  orvanta_test::WaitForHttpRequests();
}

// The rotation rests fifteen ticks on an ad, then selects the next ad's radio box as the slide to
// it starts, and after the last ad comes the first again.
TEST_F(AdShow, TheRotationSelectsTheNextRadioBoxAsEachSlideStarts) {
  const std::string reply = R"({"code":0,"error":"","data":{"list":[)"
                            R"({"id":"1","title":"a","pic":"","url":"","priority":"9"},)"
                            R"({"id":"2","title":"b","pic":"","url":"","priority":"1"}]}})";
  CADShowObj& ads = room_->m_adShow;
  ads.OnAdListReply(true, reinterpret_cast<const uint8_t*>(reply.data()), reply.size());
  ASSERT_EQ(ads.Carousel().Ads().size(), 2u);
  auto selected = [&](size_t i) { return dynamic_cast<CSKLCheckBoxCom*>(ads.RadioOf(i))->GetValue() == 1; };
  ASSERT_TRUE(ads.RadioOf(0) && ads.RadioOf(1));
  EXPECT_TRUE(selected(0));
  for (int tick = 0; tick < 15; ++tick) ads.OnTimer(1125);
  EXPECT_TRUE(selected(0)) << "fifteen ticks of rest";
  ads.OnTimer(1125);
  EXPECT_TRUE(selected(1));
  EXPECT_FALSE(selected(0));
  EXPECT_EQ(ads.Carousel().Phase(), 1u);
  for (int tick = 0; tick < 25; ++tick) ads.OnTimer(1125);
  EXPECT_TRUE(selected(0)) << "the last ad slides on to the first";
}

}  // namespace
