// The error dialog on a real screen: a crashed child shows it with the log drawn in it, Enter
// closes it and the child ends with the crash status. Run under Xvfb (ctest -L display).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "common/tests/crash_program_folder.h"
#include "platform/display/tests/screen_probe.h"
#include "testing/eventually.h"
#include "testing/private_x_server.h"

namespace {

const auto* const kPrivateServer =
    testing::AddGlobalTestEnvironment(new display_test::PrivateXServer("1024x768x24"));

TEST(CrashDialogOnScreen, CrashShowsTheLogAndEnterClosesTheDialog) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  crash_test::CrashProgramFolder folder;
  crash_test::Child child(folder.Child(), {"orvanta", "null-write"}, folder.WorkDir(), {},
                          /*keepDisplay=*/true);
  const std::string window =
      display_test::FirstLine("timeout 30 xdotool search --sync --onlyvisible --name Orvanta");
  ASSERT_FALSE(window.empty()) << "no dialog appeared";
  // The log is on screen: many text pixels in the light dialog.
  int dark = 0;
  test_child::Eventually(
      [&] {
        dark = display_test::DarkPixels(std::stoul(window));
        return dark >= 2000;
      },
      std::chrono::seconds(5));
  EXPECT_GE(dark, 2000);
  display_test::FirstLine("xdotool windowfocus " + window + " key Return");
  const crash_test::ChildResult result = child.Wait(30);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 128 + SIGSEGV);
}

}  // namespace
