// Windows the room shows on its own (a red packet arriving, the timed-reward notice from the
// channel, the lucky star when the pointer rests on the task panel) come in front but leave the
// keyboard with the chat box the user types into, with and without a window manager; a click
// into one of them then gives it the keyboard. Keys and clicks go through the X server (xdotool).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/tests/screen_probe.h"
#include "testing/eventually.h"
#include "testing/room_on_screen.h"

// clang-format off
// After gtest: Xlib defines None, Bool and Status as macros.
#include <X11/Xlib.h>
// clang-format on

namespace {

using test_child::ChildProcess;
using test_child::Eventually;

const std::string kBin = test_child::BuildProgramFolder() + "/";

// Where the room's skin puts the chat box and the performer's task panel (client coordinates).
constexpr int kChatX = 625, kChatY = 657;
constexpr int kTaskX = 850, kTaskY = 509;

// The hex of a chat line's text field (5, bytes) as it ends the payload.
std::string TextField(const std::string& text) {
  char head[8];
  std::snprintf(head, sizeof head, "2a%02x", static_cast<unsigned>(text.size()));
  std::string hex = head;
  for (unsigned char c : text) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", c);
    hex += two;
  }
  return hex;
}

class RoomPopUps : public display_test::RoomOnScreen {
 protected:
  // Orvanta in performer 20001's room; after each chat line the user sends, the channel shows the
  // room one more thing: a red packet, the timed reward, then the performer's task panel.
  void StartRoom() {
    peers_ = std::make_unique<test_child::RoomPeers>(
        "enter-result 1 20001\n"
        "wait-msg 8201 1 120000\n"
        "send-msg NotifyChannelRedPacket20160428 id: 7 userid: 20002 nickname: \"rich\" coin: 1000 people: 5 "
        "channelid: 8001\n"
        "wait-msg 8201 2 120000\n"
        "send-msg NotifyUserRedPacketTimePro coin: 500 time: 60 userid: 20002\n"
        "wait-msg 8201 3 120000\n"
        "send-msg NotifySingerTaskInfoKChannel performerid: 20001 collectitemid: 5 collectitemmax: 50 "
        "singercollectitemnum: 48 luckymax: 10 luck: 3\n");
    ASSERT_TRUE(peers_->Up());
    folder_ = std::make_unique<test_child::OrvantaFolder>(*peers_);
    host_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{kBin + "host-sim", "--timeout", "300", "--", folder_->path() + "Orvanta",
                                 "-userid10001", "-mytoken5", "-channelid8001"});
    const std::string id = display_test::FirstLine(
        "timeout 120 xdotool search --sync --onlyvisible --name '^Orvanta$' | head -1");
    ASSERT_FALSE(id.empty()) << "the room did not show";
    room_ = static_cast<Window>(std::stoul(id));
    std::string line;
    bool entered = false;
    while (!entered && peers_->channel().ReadLine(&line, std::chrono::seconds(90)))
      entered = line.rfind("enter result", 0) == 0;
    ASSERT_TRUE(entered) << "the room did not enter its channel";
  }

  // The program's shown windows.
  std::set<Window> Shown() {
    std::set<Window> out;
    for (const std::string& line : display_test::Lines("xdotool search --onlyvisible --name '^Orvanta'"))
      out.insert(std::strtoul(line.c_str(), nullptr, 10));
    return out;
  }
  // A window shown since `before`; 0 when none came. `meanwhile` runs while waiting.
  Window NewWindow(const std::set<Window>& before, const std::function<void()>& meanwhile = {}) {
    Window found = 0;
    Eventually([&] {
      if (meanwhile) meanwhile();
      for (Window w : Shown())
        if (!before.count(w)) found = w;
      return found != 0;
    });
    return found;
  }

  void PointAt(Window w, int x, int y) {
    int ox = 0, oy = 0;
    Window child;
    XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &ox, &oy, &child);
    display_test::FirstLine("xdotool mousemove " + std::to_string(ox + x) + " " + std::to_string(oy + y) +
                            " && echo ok");
  }
  void ClickAt(Window w, int x, int y) {
    PointAt(w, x, y);
    ASSERT_EQ(display_test::FirstLine("xdotool sleep 0.1 click 1 && echo ok"), "ok");
  }

  // Types a line and Enter through the server to whichever window has the keyboard; true once
  // channel-sim received it as the next chat line.
  // `sent`: the line's bytes as the channel gets them (code page 936), when they differ.
  bool TypedLineSent(const std::string& text, const std::string& sent = "",
                     const std::string& shotBeforeEnter = "") {
    if (display_test::FirstLine("LC_ALL=C.UTF-8 xdotool type --delay 80 '" + text + "' && echo ok") != "ok")
      return false;
    if (!shotBeforeEnter.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));  // for the picture only
      Screenshot(shotBeforeEnter);
    }
    if (display_test::FirstLine("xdotool key Return && echo ok") != "ok") return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string line;
    while (std::chrono::steady_clock::now() < until &&
           peers_->channel().ReadLine(&line, std::chrono::seconds(30)))
      if (line.rfind("message 8201 ", 0) == 0) return line.ends_with(TextField(sent.empty() ? text : sent));
    Screenshot("room-popups-lost");
    return false;
  }

  void ExpectTheChatBoxKeepsTheKeys() {
    ASSERT_NO_FATAL_FAILURE(StartRoom());
    ClickAt(room_, kChatX, kChatY);
    ASSERT_TRUE(Eventually([&] { return display_test::HasKeyboard(dpy_, room_); }))
        << "the click did not give the room the keyboard";
    std::set<Window> before = Shown();
    ASSERT_TRUE(TypedLineSent("one"));

    const Window packets = NewWindow(before);
    ASSERT_NE(packets, 0u) << "the red packet's list did not show";
    EXPECT_TRUE(display_test::HasKeyboard(dpy_, room_)) << "the red packet took the keyboard";
    before = Shown();
    EXPECT_TRUE(TypedLineSent("two")) << "keys typed after the red packet came";

    const Window reward = NewWindow(before);
    ASSERT_NE(reward, 0u) << "the timed reward did not show";
    EXPECT_TRUE(display_test::HasKeyboard(dpy_, room_)) << "the timed reward took the keyboard";
    before = Shown();
    EXPECT_TRUE(TypedLineSent("three")) << "keys typed after the timed reward came";

    // The task panel shows; the pointer rests on it (the star opens after two looks 300 ms apart).
    const Window star = NewWindow(before, [&] {
      PointAt(room_, kTaskX + 1, kTaskY);
      PointAt(room_, kTaskX, kTaskY);
    });
    if (!star) Screenshot("room-popups-no-star");
    ASSERT_NE(star, 0u) << "the lucky star did not show";
    EXPECT_TRUE(display_test::HasKeyboard(dpy_, room_)) << "the lucky star took the keyboard";
    EXPECT_TRUE(TypedLineSent("four")) << "keys typed after the lucky star came";
    // A character past the basic plane is one character in the box, and one "?" in code page 936.
    EXPECT_TRUE(TypedLineSent(reinterpret_cast<const char*>(u8"a\U0001F600b"), "a?b",
                              managed_ ? "" : "room-chat-emoji"));

    // The user's click into the red packet's list gives it the keyboard.
    ClickAt(packets, 8, 8);
    EXPECT_TRUE(Eventually([&] { return display_test::HasKeyboard(dpy_, packets); }))
        << "the click left the keyboard on " << display_test::FocusedWindow();
    Screenshot(std::string("room-popups-") + (managed_ ? "openbox" : "bare"));
  }

  bool managed_ = false;
};

TEST_F(RoomPopUps, WithoutAWindowManagerTheChatBoxKeepsTheKeys) {
  ExpectTheChatBoxKeepsTheKeys();
}

TEST_F(RoomPopUps, UnderOpenboxTheChatBoxKeepsTheKeys) {
  if (!display_test::WindowManager::Installed())
    GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh installs it)";
  ASSERT_TRUE(manager_.Start(dpy_)) << "openbox did not take the screen";
  managed_ = true;
  ExpectTheChatBoxKeepsTheKeys();
}

}  // namespace
