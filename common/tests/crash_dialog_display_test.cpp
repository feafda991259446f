// The error dialog on a real screen: a crashed child shows it, Enter closes it, the child ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <memory>

#include "common/tests/crash_program_folder.h"

namespace {

// The first line a shell command prints.
[[maybe_unused]] std::string FirstLine(const std::string& command) {
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
  char line[256] = {0};
  if (!pipe || !fgets(line, sizeof line, pipe.get())) return {};
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

TEST(CrashDialogOnScreen, CrashShowsTheDialogAndEnterClosesIt) {
#ifndef CRASH_DIALOG_ON_SCREEN
  GTEST_SKIP() << "the display layer is not in the build yet";
#else
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  crash_test::CrashProgramFolder folder;
  crash_test::Child child(folder.Child(), {"orvanta", "null-write"}, folder.WorkDir(), {},
                          /*keepDisplay=*/true);
  const std::string window = FirstLine("timeout 30 xdotool search --sync --onlyvisible --name Orvanta");
  ASSERT_FALSE(window.empty()) << "no dialog appeared";
  FirstLine("xdotool key --window " + window + " Return");
  const crash_test::ChildResult result = child.Wait(30);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 128 + SIGSEGV);
#endif
}

}  // namespace
