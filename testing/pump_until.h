// Waiting for what a test checks while turning this thread's message loop: `turn` runs what the
// thread has to do now (by default its posted messages and due timers) and `done` is asked after
// each turn, up to a ceiling (eventually.h). Turns come a millisecond apart, as a loop that keeps
// finding work would run them. PumpFor turns it for a fixed span, for what must not happen.
#pragma once

#include <chrono>

#include "platform/win/win32.h"
#include "testing/eventually.h"

namespace test_child {

// Runs this thread's posted messages and due timers until none is left, or a thousand of them so a
// window that keeps posting to itself still lets the wait ask and end.
inline void RunPendingMessages() {
  MSG msg;
  for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

template <class Done, class Turn = void (*)()>
bool PumpUntil(Done done, std::chrono::milliseconds ceiling, Turn turn = RunPendingMessages) {
  return Eventually(
      [&] {
        turn();
        return done();
      },
      ceiling, std::chrono::milliseconds(1));
}

// Turns the loop for all of `span`, for a test that checks something does not happen (or lets a
// picture settle for a screenshot).
template <class Turn = void (*)()>
void PumpFor(std::chrono::milliseconds span, Turn turn = RunPendingMessages) {
  PumpUntil([] { return false; }, span, turn);
}

}  // namespace test_child
