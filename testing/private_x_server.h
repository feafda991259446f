// An X server of the test program's own, started beside the one xvfb-run made: display tests move
// the pointer, type and take the focus, which would disturb other display tests running at the same
// time. One connection is held for the whole run, so the server never resets. Without DISPLAY
// nothing starts and the tests skip.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

// clang-format off
// After gtest: Xlib defines None, Bool and Status as macros.
#include <X11/Xlib.h>
// clang-format on

extern char** environ;

namespace display_test {

class PrivateXServer : public testing::Environment {
 public:
  explicit PrivateXServer(std::string screen = "1280x1024x24") : screen_(std::move(screen)) {}

  void SetUp() override {
    const char* display = getenv("DISPLAY");
    if (!display || !*display) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",          "-displayfd", fd.c_str(), "-screen",  "0",
                          screen_.c_str(), "-nolisten",  "tcp",      "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (posix_spawnp(&server_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) server_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // The server writes its display number and a line end, in more than one write.
    std::string number;
    char c;
    while (server_ && number.size() < 16 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;  // no server of our own: xvfb-run's serves
    setenv("DISPLAY", (":" + number).c_str(), 1);
    held_ = XOpenDisplay(nullptr);
  }

  void TearDown() override {
    if (held_) XCloseDisplay(held_);
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
  }

 private:
  std::string screen_;
  pid_t server_ = 0;
  Display* held_ = nullptr;
};

}  // namespace display_test
