// Orvanta's room on an X desktop, as the host starts it with peers of the test's own: the names and
// icons the desktop shows, and the room moved by dragging its top bar with the pointer (XTEST),
// by the program itself without a window manager and by openbox where it is installed.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/tests/screen_probe.h"
#include "testing/eventually.h"
#include "testing/private_x_server.h"
#include "testing/room_peers.h"
#include "testing/window_manager.h"

// clang-format off
// After gtest: Xlib defines None, Bool and Status as macros.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
// clang-format on

namespace {

using test_child::ChildProcess;

const std::string kBin = test_child::BuildProgramFolder() + "/";

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

class RoomOnDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
    server_.SetUp();  // a server of this test's own: the pointer and the window manager are its
    dpy_ = XOpenDisplay(nullptr);
    ASSERT_NE(dpy_, nullptr);
    ASSERT_TRUE(peers_.Up()) << "web-sim or channel-sim did not start";
  }
  void TearDown() override {
    host_.reset();
    if (dpy_) XCloseDisplay(dpy_);
    server_.TearDown();
  }

  // Starts openbox and waits until it manages the screen; false when it did not.
  bool StartWindowManager() { return manager_.Start(dpy_); }

  // Starts Orvanta under the host stand-in and returns its room window once it shows and has
  // registered with the host, which it does once it has placed and shown itself (0: never).
  Window StartRoom() {
    host_ = std::make_unique<ChildProcess>(std::vector<std::string>{kBin + "host-sim", "--timeout", "300",
                                                                    "--", folder_.path() + "Orvanta",
                                                                    "-userid10001", "-mytoken5"});
    std::string line;
    while (host_->ReadLine(&line, std::chrono::seconds(120)) && line.rfind("recv 700 ", 0) != 0) {
    }
    if (line.rfind("recv 700 ", 0) != 0) return 0;
    const std::string id = display_test::FirstLine("xdotool search --sync --onlyvisible --name '^Orvanta$'");
    return id.empty() ? 0 : static_cast<Window>(std::stoul(id));
  }

  // The window's top-left corner on the screen, through any frame a window manager gave it.
  Point Origin(Window w) {
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
    return {x, y};
  }

  // Presses the left button at `from`, moves the pointer to `to` and releases it there once the
  // window's origin reached `expected`. The pointer keeps being set at `to`: a window manager
  // takes the move over a moment after the press and follows the pointer from the next motion.
  bool Drag(Window w, Point from, Point to, Point expected) {
    XTestFakeMotionEvent(dpy_, -1, from.x, from.y, CurrentTime);
    XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
    XFlush(dpy_);
    for (int step = 1; step <= 6; ++step) {
      XTestFakeMotionEvent(dpy_, -1, from.x + (to.x - from.x) * step / 6, from.y + (to.y - from.y) * step / 6,
                           CurrentTime);
      XFlush(dpy_);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const bool arrived = test_child::Eventually([&] {
      XTestFakeMotionEvent(dpy_, -1, to.x + 1, to.y, CurrentTime);
      XTestFakeMotionEvent(dpy_, -1, to.x, to.y, CurrentTime);
      XSync(dpy_, False);
      return Origin(w) == expected;
    });
    XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
    XFlush(dpy_);
    return arrived;
  }

  // Drags the room's top bar, where the title is and no control lies, by (120, 60).
  void ExpectTopBarDragMovesTheRoom() {
    const Window room = StartRoom();
    ASSERT_NE(room, 0u) << "the room did not show";
    // Placed once it registered with the host (StartRoom): the drag starts from there.
    const Point before = Origin(room);
    const Point press{before.x + 60, before.y + 20};
    const Point expected{before.x + 120, before.y + 60};
    EXPECT_TRUE(Drag(room, press, {press.x + 120, press.y + 60}, expected))
        << "from " << before.x << "," << before.y << " to " << Origin(room).x << "," << Origin(room).y;
    // The button up leaves it there.
    XSync(dpy_, False);
    EXPECT_EQ(Origin(room), expected);
  }

  // Wide enough that no screen edge holds the room back from the move.
  display_test::PrivateXServer server_{"1920x1080x24"};
  Display* dpy_ = nullptr;
  test_child::RoomPeers peers_;
  test_child::OrvantaFolder folder_{peers_};
  display_test::WindowManager manager_;
  std::unique_ptr<ChildProcess> host_;
};

TEST_F(RoomOnDesktop, DraggingTheTopBarMovesTheRoomWithoutAWindowManager) {
  ExpectTopBarDragMovesTheRoom();
}

TEST_F(RoomOnDesktop, DraggingTheTopBarMovesTheRoomUnderOpenbox) {
  if (!display_test::WindowManager::Installed())
    GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh installs it)";
  ASSERT_TRUE(StartWindowManager()) << "openbox did not take the screen";
  ExpectTopBarDragMovesTheRoom();
}

TEST_F(RoomOnDesktop, TheDesktopKnowsTheRoomByTheProgramsNamesAndIcons) {
  const Window room = StartRoom();
  ASSERT_NE(room, 0u) << "the room did not show";
  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(dpy_, room, &hint));
  EXPECT_STREQ(hint.res_name, "orvanta");
  EXPECT_STREQ(hint.res_class, "Orvanta");
  XFree(hint.res_name);
  XFree(hint.res_class);

  // _NET_WM_ICON: width, height and pixels of each size in turn.
  Atom type;
  int format;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(dpy_, room, XInternAtom(dpy_, "_NET_WM_ICON", False), 0, 1 << 20, False,
                               XA_CARDINAL, &type, &format, &n, &after, &data),
            Success);
  std::vector<std::pair<unsigned long, unsigned long>> sizes;
  unsigned long opaque = 0;
  const auto* words = reinterpret_cast<const unsigned long*>(data);
  for (unsigned long i = 0; data && i + 2 <= n;) {
    const unsigned long w = words[i], h = words[i + 1];
    sizes.emplace_back(w, h);
    if (i + 2 + w * h > n) break;
    for (unsigned long p = 0; p < w * h; ++p)
      opaque += ((words[i + 2 + p] & 0xFFFFFFFF) >> 24) == 0xFF;  // Xlib widens to long
    i += 2 + w * h;
  }
  if (data) XFree(data);
  EXPECT_EQ(sizes, (std::vector<std::pair<unsigned long, unsigned long>>{
                       {16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}}));
  EXPECT_GT(opaque, 0u);  // pictures, not empty squares
}

}  // namespace
