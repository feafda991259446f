// A fixture for tests that drive a running Orvanta on an X server of the test's own, as a user
// does, through the server (xdotool): the server and a connection to it, the room's peers, its
// program folder, the host-sim that runs it and a window manager to start when a test wants one.
// The test starts the room itself; without DISPLAY or xdotool it skips.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/display/tests/screen_probe.h"
#include "testing/child_process.h"
#include "testing/private_x_server.h"
#include "testing/room_peers.h"
#include "testing/window_manager.h"

// clang-format off
// After gtest: Xlib defines None, Bool and Status as macros.
#include <X11/Xlib.h>
// clang-format on

namespace display_test {

class RoomOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
    if (FirstLine("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    server_.SetUp();  // a server of this test's own: the pointer, the focus and the manager are its
    dpy_ = XOpenDisplay(nullptr);
    ASSERT_NE(dpy_, nullptr);
  }
  void TearDown() override {
    host_.reset();
    folder_.reset();
    peers_.reset();
    if (dpy_) XCloseDisplay(dpy_);
    server_.TearDown();
  }

  // The whole screen into ORVANTA_SCREENSHOT_DIR/<name>.png, when that folder is set.
  void Screenshot(const std::string& name) {
    const char* dir = getenv("ORVANTA_SCREENSHOT_DIR");
    if (dir && *dir)
      FirstLine("ffmpeg -loglevel error -y -f x11grab -video_size 1920x1080 -i \"$DISPLAY\" -frames:v 1 '" +
                std::string(dir) + "/" + name + ".png' && echo ok");
  }

  PrivateXServer server_{"1920x1080x24"};
  Display* dpy_ = nullptr;
  std::unique_ptr<test_child::RoomPeers> peers_;
  std::unique_ptr<test_child::OrvantaFolder> folder_;
  WindowManager manager_;
  std::unique_ptr<test_child::ChildProcess> host_;
  Window room_ = 0;
};

}  // namespace display_test
