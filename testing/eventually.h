// Waiting for what a test checks to happen, never for a time: `done` is asked again and again
// until it holds, up to a ceiling generous enough for two busy cores. The pause between asks
// doubles up to `longestPause`.
#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

namespace test_child {

template <class Done>
bool Eventually(Done done, std::chrono::milliseconds ceiling = std::chrono::seconds(60),
                std::chrono::milliseconds longestPause = std::chrono::milliseconds(50)) {
  const auto end = std::chrono::steady_clock::now() + ceiling;
  auto pause = std::chrono::milliseconds(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, longestPause);
  }
  return true;
}

}  // namespace test_child
