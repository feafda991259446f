// The game row on the real room skin: buttons follow the activity switches as one centred row 35 px
// apart, a click tells the host which game; the row's left edge for narrow forms.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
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
#include "orvanta/room/VideoRoomMainWnd.h"
#include "orvanta/room/lists/MobileDownLoadWnd.h"
#include "platform/display/display.h"
#include "platform/skin/skl_test_api.h"
#include "platform/win/wstr.h"
#include "testing/app_fixture.h"
#include "testing/room_fixture.h"

namespace {

namespace st = skl::testing;
using Bytes = std::vector<uint8_t>;

// Checks the row formula by itself, then drives a room window from the shared fixture and reads
// results from control rectangles, return values and the bytes recorded in host_. Switches() has
// to run before buttons are measured, because it feeds the switch record in and then lays the row
// out. The pop-up tests share two globals, g_pMobileDownLoadWnd and the skin in GetSkinContext(),
// so they end with the pop-up gone and the room's skin put back.
TEST(GameRow, TheRowIsCentredAndANarrowFormStartsItAtItsLeft) {
  // Two buttons in a width of 300 leave 300 - 70 + 4 = 234, and half of that, 117, puts the row at
  // 217. Nine buttons in 50 px would give a negative offset, so the row starts at the left edge,
  // 50, instead of outside the form.
  struct {
    LONG left, right;
    size_t count;
    LONG x;
  } cases[] = {{100, 400, 2, 100 + (300 - 70 + 4) / 2}, {0, 315, 9, 2}, {10, 10, 0, 12}, {50, 100, 9, 50}};
  for (const auto& c : cases) EXPECT_EQ(GameRowLeft(c.left, c.right, c.count), c.x) << c.count;
}

class GameList : public orvanta_test::RoomFixture {
 protected:
  // The server's switch record as the host forwards it.
  void Switches(const std::string& items) {
    // The key starts at byte 10 and the items at byte 78. The zero fill already ends the key, so
    // its own terminator is not copied; the items need the zero pushed after them.
    Bytes packet(78, 0);
    const char key[] = "actionType_keyvalue";
    std::memcpy(packet.data() + 10, key, sizeof key - 1);
    packet.insert(packet.end(), items.begin(), items.end());
    packet.push_back(0);
    shell_.switches.OnKeyValue(packet.data(), static_cast<uint32_t>(packet.size()));
    room_->m_gameList.RelayoutButtons();
  }
};

TEST_F(GameList, SwitchedOnGamesStandInOneCentredRowAndTellTheHostOnClick) {
  const auto& entries = room_->m_gameList.Entries();
  ASSERT_EQ(entries.size(), 9u);
  // No switch has arrived yet, so all nine entries must exist but stay hidden.
  for (const GameListEntry& e : entries) EXPECT_FALSE(e.button->IsVisible()) << e.type;

  Switches("game_horses:1 game_dice:1 ");  // switches 6 and 2: types 1 and 5
  CSkinObjResBaseCom* one = st::Find(room_->GetSafeHwnd(), u"Button_Entry1");
  CSkinObjResBaseCom* five = st::Find(room_->GetSafeHwnd(), u"Button_Entry5");
  CSkinObjResBaseCom* list = st::Find(room_->GetSafeHwnd(), u"UIForm_GameList");
  ASSERT_TRUE(one && five && list);
  EXPECT_TRUE(one->IsVisible());
  EXPECT_TRUE(five->IsVisible());
  const RECT r = list->GetRect();
  EXPECT_EQ(one->GetRect().left, GameRowLeft(r.left, r.right, 2));
  // Types 1 and 5 stand one 35 px step apart: the hidden types between them take no room.
  EXPECT_EQ(five->GetRect().left - one->GetRect().left, 35);

  EXPECT_TRUE(room_->m_gameList.OnClick(five));
  // The whole list is compared, so one click must yield exactly one record.
  EXPECT_EQ(host_.records, (std::vector<Bytes>{{1, 0, 11, 0, 0, 0, 0, 0, 0, 0}}));
  // The form itself is no game button, so the click is reported as not handled.
  EXPECT_FALSE(room_->m_gameList.OnClick(list));
}

TEST_F(GameList, TheMobilePopUpOpensOnceUnderItsAnchorAndItsCloseButtonEndsIt) {
  CSkinObjResBaseCom* anchor = st::Find(room_->GetSafeHwnd(), u"Button_Mobile");
  ASSERT_NE(anchor, nullptr);
  ShowMobileDownLoadWnd(room_, anchor);
  CMobileDownLoadWnd* popup = g_pMobileDownLoadWnd;
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(popup->GetSafeHwnd(), nullptr);
  ShowMobileDownLoadWnd(room_, anchor);
  EXPECT_EQ(g_pMobileDownLoadWnd, popup);
  const RECT a = anchor->GetRect();
  // The anchor's rectangle is in client coordinates while GetWindowRect answers in screen
  // coordinates, so the corner is converted before the two are compared.
  POINT corner{a.left, a.bottom};
  ClientToScreen(room_->GetSafeHwnd(), &corner);
  RECT w{};
  GetWindowRect(popup->GetSafeHwnd(), &w);
  EXPECT_EQ(w.left, corner.x - 122);
  EXPECT_EQ(w.top, corner.y);
  EXPECT_NE(popup->m_pIos, nullptr);
  EXPECT_EQ(popup->OnSklClick(popup->m_pBtnClose), 0);
  // The global is checked only after the queue is drained, so closing may finish through posted
  // messages.
  orvanta_test::DrainMessages();
  EXPECT_EQ(g_pMobileDownLoadWnd, nullptr);
}

// A skin without the pop-up's form: the window cannot be made, the object stays for the next try.
CSKLRes* SkinWithoutThePopUp() {
  // The static makes the skin once per process; later calls return the same pointer, or the same
  // null if opening failed, which the caller asserts on.
  static CSKLRes* skin = [] {
    const std::string dir = "/tmp/skin-nopopup-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);
    std::ofstream(dir + "/other.skl")
        << R"(<Skin version="1"><Form name="Skyloom_Other" width="10" height="10"/></Skin>)";
    std::ofstream(dir + "/other.skn") << "<Resources version=\"1\"/>";
    CSKLRes* opened =
        SKLGetSKLFacade()->OpenSkinW(platform::Utf8ToUtf16(dir + "/other.skl").c_str(),
                                     platform::Utf8ToUtf16(dir + "/other.skn").c_str(), 0, 0, 0);
    // The files go once the skin is open, and before rmdir, which removes only an empty directory.
    unlink((dir + "/other.skl").c_str());
    unlink((dir + "/other.skn").c_str());
    rmdir(dir.c_str());
    return opened;
  }();
  return skin;
}

TEST_F(GameList, AMobilePopUpWhoseFormIsMissingIsKeptAndMadeOnTheNextShowing) {
  CSkinObjResBaseCom* anchor = st::Find(room_->GetSafeHwnd(), u"Button_Mobile");
  ASSERT_NE(anchor, nullptr);
  CSKLRes* other = SkinWithoutThePopUp();
  ASSERT_NE(other, nullptr);
  GetSkinContext().skin = other;
  ShowMobileDownLoadWnd(room_, anchor);
  ShowMobileDownLoadWnd(room_, anchor);  // tries again on the same object
  // The skin is put back before the first assertion on the result: a failing ASSERT returns at
  // once and would leave the wrong skin in the global context.
  GetSkinContext().skin = skin_;
  CMobileDownLoadWnd* popup = g_pMobileDownLoadWnd;
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetSafeHwnd(), nullptr);

  ShowMobileDownLoadWnd(room_, anchor);
  EXPECT_EQ(g_pMobileDownLoadWnd, popup);
  ASSERT_NE(popup->GetSafeHwnd(), nullptr);
  EXPECT_TRUE(popup->IsWindowVisible());
  EXPECT_NE(popup->m_pIos, nullptr);
  // Destroying the window clears the global at once here, with no draining of messages.
  popup->DestroyWindow();
  EXPECT_EQ(g_pMobileDownLoadWnd, nullptr);
}

}  // namespace
