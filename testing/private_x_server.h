// An X server of the test program's own, started beside the one xvfb-run made: display tests move
// the pointer, type and take the focus, which would disturb other display tests running at the same
// time. One connection is held for the whole run, so the server never resets. Without DISPLAY
// nothing starts and the tests skip.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// clang-format off
// After gtest: Xlib defines None, Bool and Status as macros.
#include <X11/Xlib.h>
// clang-format on

#include "testing/child_process.h"

namespace display_test {

class PrivateXServer : public testing::Environment {
 public:
  explicit PrivateXServer(std::string screen = "1280x1024x24") : screen_(std::move(screen)) {}

  void SetUp() override {
    const char* display = getenv("DISPLAY");
    if (!display || !*display) return;
    // The server writes its display number and a line end.
    server_ = std::make_unique<test_child::ChildProcess>(std::vector<std::string>{
        "Xvfb", "-displayfd", "1", "-screen", "0", screen_, "-nolisten", "tcp", "-noreset"});
    std::string number;
    if (!server_->ReadLine(&number, std::chrono::seconds(60)) || number.empty() || number.size() > 16) {
      server_.reset();
      return;  // no server of our own: xvfb-run's serves
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    held_ = XOpenDisplay(nullptr);
  }

  void TearDown() override {
    if (held_) XCloseDisplay(held_);
    server_.reset();
  }

 private:
  std::string screen_;
  std::unique_ptr<test_child::ChildProcess> server_;
  Display* held_ = nullptr;
};

}  // namespace display_test
