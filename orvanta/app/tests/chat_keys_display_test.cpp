// Typing into the room's chat box on a real screen (under Xvfb): Enter sends the line and leaves
// nothing behind, Enter on the empty box sends nothing, and the first key typed after start, with
// the keymap changed for it (as xdotool does for characters the keyboard lacks), arrives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/tests/screen_probe.h"
#include "testing/eventually.h"
#include "testing/private_x_server.h"
#include "testing/room_peers.h"

// clang-format off
// After gtest: Xlib defines None, Bool and Status as macros.
#include <X11/Xlib.h>
// clang-format on

namespace {

const auto* const kServer =
    testing::AddGlobalTestEnvironment(new display_test::PrivateXServer("1280x1024x24"));

const std::string kBin = test_child::BuildProgramFolder() + "/";

// The chat lines channel-sim received, as the hex of their payloads.
std::vector<std::string> ChatsUntil(test_child::ChildProcess& channel, const std::string& lastText) {
  std::vector<std::string> chats;
  std::string line;
  while (channel.ReadLine(&line, std::chrono::seconds(90))) {
    if (line.rfind("message 8201 ", 0) != 0) continue;
    chats.push_back(line.substr(13));
    if (chats.back().ends_with(lastText)) break;
  }
  return chats;
}

TEST(ChatOnScreen, EnterSendsEachLineOnceAndNothingForTheEmptyBox) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  test_child::RoomPeers peers("enter-result 1 0\n");
  ASSERT_TRUE(peers.Up());
  test_child::OrvantaFolder folder(peers);
  test_child::ChildProcess host({kBin + "host-sim", "--timeout", "150", "--", folder.path() + "Orvanta",
                                 "-userid10001", "-mytoken12345", "-channelid8001"});
  ASSERT_TRUE(host.Started());
  std::string line;
  bool entered = false;
  while (!entered && peers.channel().ReadLine(&line, std::chrono::seconds(90)))
    entered = line.rfind("enter result", 0) == 0;
  ASSERT_TRUE(entered) << "the room did not enter its channel";
  const std::string id = display_test::FirstLine("xdotool search --sync --onlyvisible --name '^Orvanta$'");
  ASSERT_FALSE(id.empty()) << "the room did not show";
  const Window room = std::stoul(id);
  // The chat box, where the room's skin puts it; the keys go once the click has given the room the
  // keyboard (the click and the keys then reach it in that order).
  std::unique_ptr<Display, decltype(&XCloseDisplay)> dpy(XOpenDisplay(nullptr), &XCloseDisplay);
  ASSERT_NE(dpy, nullptr);
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(dpy.get(), room, DefaultRootWindow(dpy.get()), 0, 0, &x, &y, &child);
  ASSERT_EQ(display_test::FirstLine("xdotool mousemove " + std::to_string(x + 625) + " " +
                                    std::to_string(y + 657) + " click 1 && echo clicked"),
            "clicked");
  ASSERT_TRUE(test_child::Eventually([&] { return display_test::HasKeyboard(dpy.get(), room); }))
      << "the click did not give the room the keyboard";
  // Narrow literals here are code page 936: the typed text goes to xdotool in UTF-8.
  const std::string nihao = reinterpret_cast<const char*>(u8"你好");
  const std::string typed = display_test::FirstLine(
      "export LC_ALL=C.UTF-8 && xdotool type --delay 100 '" + nihao +
      "abc' && xdotool key --delay 100 Return type --delay 100 def && xdotool key --delay 100 Return "
      "Return && xdotool type --delay 100 ghi && xdotool key Return && echo typed");
  ASSERT_EQ(typed, "typed");
  // The text is the payload's last field (5, bytes), in code page 936.
  const auto chats = ChatsUntil(peers.channel(), "2a03676869");
  ASSERT_EQ(chats.size(), 3u);
  EXPECT_TRUE(chats[0].ends_with("2a07c4e3bac3616263")) << chats[0];
  EXPECT_TRUE(chats[1].ends_with("2a03646566")) << chats[1];
  EXPECT_TRUE(chats[2].ends_with("2a03676869")) << chats[2];
}

}  // namespace
