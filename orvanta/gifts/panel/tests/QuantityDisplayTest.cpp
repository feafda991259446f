// The gift panel's quantity typed in on a real X server: the quantity list takes the keyboard while
// it shows and Esc closes it; then a click in the quantity box and the keys a user types there reach
// the box, and the present button sends that many.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/display/tests/screen_probe.h"
#include "testing/eventually.h"
#include "testing/private_x_server.h"
#include "testing/room_peers.h"

// clang-format off
// After gtest: Xlib defines None, Bool and Status as macros.
#include <X11/Xlib.h>
// clang-format on

namespace {

using Clock = std::chrono::steady_clock;

const auto* const kServer =
    testing::AddGlobalTestEnvironment(new display_test::PrivateXServer("1920x1080x24"));
const std::string kBin = test_child::BuildProgramFolder() + "/";

// The room's skin places these (client coordinates).
constexpr int kFirstGiftX = 101, kFirstGiftY = 505;
constexpr int kQuantityBoxX = 330, kQuantityBoxY = 574;  // the combo's text
constexpr int kQuantityArrowX = 390, kQuantityArrowY = 574;
constexpr int kPresentX = 446, kPresentY = 574;

using display_test::FocusedWindow;

using test_child::Eventually;

TEST(QuantityOnScreen, TheTypedQuantityIsSent) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
  if (display_test::FirstLine("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  test_child::RoomPeers peers(
      "enter-result 1 20001\n"
      "wait-msg 8215 1 120000\n"
      "send-msg ReturnPresentItemInfoListKChannel version: 1 arryItemInfos { itemid: 1 price: 100 } "
      "arryItemInfos { itemid: 5 price: 1000 }\n");
  ASSERT_TRUE(peers.Up());
  test_child::OrvantaFolder folder(peers);
  test_child::ChildProcess host({kBin + "host-sim", "--timeout", "300", "--", folder.path() + "Orvanta",
                                 "-userid10001", "-mytoken5", "-channelid8001"});
  const std::string room =
      display_test::FirstLine("timeout 120 xdotool search --sync --onlyvisible --name '^Orvanta$' | head -1");
  ASSERT_FALSE(room.empty()) << "the room did not show";
  std::string line;
  bool listed = false;
  while (!listed && peers.channel().ReadLine(&line, std::chrono::seconds(90)))
    listed = line.rfind("message 8215", 0) == 0;
  ASSERT_TRUE(listed) << "the room asked for no gifts";
  const std::string origin = "eval \"$(xdotool getwindowgeometry --shell " + room + ")\" && ";
  auto click = [&](int x, int y) {
    return display_test::FirstLine(origin + "xdotool mousemove $((X + " + std::to_string(x) + ")) $((Y + " +
                                   std::to_string(y) + ")) sleep 0.1 click 1 && echo ok") == "ok";
  };
  // The gift is clicked once the room draws it (the list is the server's answer).
  const Window roomWindow = std::strtoul(room.c_str(), nullptr, 10);
  ASSERT_TRUE(Eventually([&] { return display_test::ShowsAPicture(roomWindow, kFirstGiftX, kFirstGiftY); }))
      << "the room drew no gift";
  // A gift, then the list of quantities: it takes the keyboard, and Esc closes it.
  ASSERT_TRUE(click(kFirstGiftX, kFirstGiftY));
  ASSERT_TRUE(click(kQuantityArrowX, kQuantityArrowY));
  const std::string list = display_test::FirstLine(
      "timeout 30 xdotool search --sync --onlyvisible --name '^Orvanta - ' | head -1");
  ASSERT_FALSE(list.empty()) << "no quantity list";
  ASSERT_TRUE(Eventually([&] { return std::to_string(FocusedWindow()) == list; }))
      << "the list left the focus on " << FocusedWindow();
  ASSERT_EQ(display_test::FirstLine("xdotool key Escape && echo ok"), "ok");
  ASSERT_TRUE(Eventually([&] { return std::to_string(FocusedWindow()) == room; }))
      << "the focus stayed on " << FocusedWindow() << ", the room is " << room;
  ASSERT_TRUE(click(kQuantityBoxX, kQuantityBoxY));
  ASSERT_EQ(display_test::FirstLine("xdotool key --delay 60 ctrl+a type --delay 60 520 && echo ok"), "ok");
  ASSERT_TRUE(click(kPresentX, kPresentY));
  std::string present;
  const auto end = Clock::now() + std::chrono::seconds(60);
  while (present.empty() && Clock::now() < end && peers.channel().ReadLine(&line, std::chrono::seconds(60)))
    if (line.rfind("message 8212 ", 0) == 0) present = line.substr(13);
  ASSERT_FALSE(present.empty()) << "no gift was sent";
  // Field 4 (itemnum), 520 as a varint: 20 8804.
  EXPECT_NE(present.find("208804"), std::string::npos) << present;
}

}  // namespace
