// The error dialog on a real screen: a crashed child shows it with the log drawn in it, Enter
// closes it and the child ends with the crash status. Run under Xvfb (ctest -L display).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "platform/display/tests/private_x_server.h"
#include "common/tests/crash_program_folder.h"

// clang-format off
// After gtest: Xlib defines None, Bool and Status as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace {

const auto* const kPrivateServer = testing::AddGlobalTestEnvironment(new display_test::PrivateXServer("1024x768x24"));

// The first line a shell command prints.
std::string FirstLine(const std::string& command) {
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
  char line[256] = {0};
  if (!pipe || !fgets(line, sizeof line, pipe.get())) return {};
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Pixels of the window darker than mid-grey: the text drawn in it.
int DarkPixels(unsigned long window) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return -1;
  XWindowAttributes attributes{};
  int dark = -1;
  if (XGetWindowAttributes(dpy, window, &attributes)) {
    XImage* image = XGetImage(dpy, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image) {
      dark = 0;
      for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) {
          const unsigned long p = XGetPixel(image, x, y);
          dark += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0x60;
        }
      XDestroyImage(image);
    }
  }
  XCloseDisplay(dpy);
  return dark;
}

TEST(CrashDialogOnScreen, CrashShowsTheLogAndEnterClosesTheDialog) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  crash_test::CrashProgramFolder folder;
  crash_test::Child child(folder.Child(), {"orvanta", "null-write"}, folder.WorkDir(), {},
                          /*keepDisplay=*/true);
  const std::string window = FirstLine("timeout 30 xdotool search --sync --onlyvisible --name Orvanta");
  ASSERT_FALSE(window.empty()) << "no dialog appeared";
  // The log is on screen: many text pixels in the light dialog.
  int dark = 0;
  for (int i = 0; i < 100 && dark < 2000; ++i, usleep(50000)) dark = DarkPixels(std::stoul(window));
  EXPECT_GE(dark, 2000);
  FirstLine("xdotool windowfocus " + window + " key Return");
  const crash_test::ChildResult result = child.Wait(30);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 128 + SIGSEGV);
}

}  // namespace
