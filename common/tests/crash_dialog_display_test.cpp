// The error dialog on a real screen: a crashed child shows it with the log drawn in it, Enter
// closes it and the child ends with the crash status. Run under Xvfb (ctest -L display).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "common/tests/crash_program_folder.h"

// clang-format off
// After gtest: Xlib defines None, Bool and Status as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace {

// An X server of this test's own beside the one xvfb-run made: the test takes the focus and types,
// which would disturb other display tests running at the same time.
class PrivateServer : public testing::Environment {
 public:
  void SetUp() override {
    const char* display = getenv("DISPLAY");
    if (!display || !*display) return;  // the test skips
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen",  "0",
                          "1024x768x24", "-nolisten",  "tcp",      "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (posix_spawnp(&server_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
      server_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    char c;
    while (server_ && number.size() < 16 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;  // no server of our own: xvfb-run's serves
    setenv("DISPLAY", (":" + number).c_str(), 1);
    held_ = XOpenDisplay(nullptr);  // keeps the server from resetting between clients
  }
  void TearDown() override {
    if (held_) XCloseDisplay(held_);
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
  }

 private:
  pid_t server_ = 0;
  Display* held_ = nullptr;
};
const auto* const kPrivateServer = testing::AddGlobalTestEnvironment(new PrivateServer);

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
