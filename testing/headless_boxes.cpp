// Test programs that do not answer message boxes run as a program started without a screen does:
// a box is logged and its first button taken, so nothing waits for a user.
#include "platform/display/display.h"

namespace {
const bool kHeadless = [] {
  platform::display::StartHeadless();
  return true;
}();
}  // namespace
