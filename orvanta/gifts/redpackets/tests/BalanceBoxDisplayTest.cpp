// On a screen a message box runs its own loop: the send form's balance box (the server's code 1)
// may see the room close under it, and nothing of the form is touched once it returns.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "orvanta/gifts/redpackets/VideoThrowBonusWnd.h"
#include "testing/room_fixture.h"
// clang-format off
#include "testing/private_x_server.h"  // after gtest: Xlib's macros
// clang-format on

namespace {

const auto* const kOwnServer =
    testing::AddGlobalTestEnvironment(new display_test::PrivateXServer("1280x1024x24"));

class BalanceBoxOnScreen : public orvanta_test::RoomFixture {
 protected:
  static void SetUpTestSuite() {
    platform::display::Stop();  // the test support started headless
    if (platform::display::Start() != platform::display::Mode::kX11) return;
    skin_ = SKLGetSKLFacade()->OpenSkinW(u"skin\\Orvanta.skl", u"skin\\Orvanta.skn", 0, 0, 0);
  }
  // Our connection goes before the private server does.
  static void TearDownTestSuite() { platform::display::Stop(); }
  void SetUp() override {
    if (platform::display::CurrentMode() != platform::display::Mode::kX11) GTEST_SKIP() << "no display";
    RoomFixture::SetUp();
  }
};

void CloseTheRoom(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (CVideoRoomMainWnd* room = GetLiveRoomWindow()) room->CWnd::DestroyWindow();
}

TEST_F(BalanceBoxOnScreen, TheRoomClosingUnderTheBalanceBoxEndsTheFormAndNothingRechargesOrCrashes) {
  ShowVideoThrowBonusWnd(room_, 0);
  ASSERT_NE(g_pVideoThrowBonusWnd, nullptr);
  host_.records.clear();
  SetTimer(nullptr, 0, 300, &CloseTheRoom);
  g_pVideoThrowBonusWnd->OnGiveResult(1, 0);  // returns when the box ends with its owner
  EXPECT_EQ(g_pVideoThrowBonusWnd, nullptr);
  EXPECT_EQ(GetLiveRoomWindow(), nullptr);
  const std::vector<uint8_t> recharge{1, 0, 6, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::count(host_.records.begin(), host_.records.end(), recharge), 0);
}

}  // namespace
