// What the on-screen benchmarks share: an Xvfb of the program's own (DISPLAY points at it while it
// runs), and the CPU time this process and that server spend per second of wall time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <thread>

namespace bench {

// User + system time of this process, all threads, in seconds.
double ProcessCpuSeconds();
// User + system time of process `pid` from /proc, in seconds; 0 for no process.
double ServerCpuSeconds(pid_t pid);

// Starts Xvfb on a free display and points DISPLAY at it; stops it when it goes.
class PrivateXvfb {
 public:
  explicit PrivateXvfb(const char* screen = "1920x1080x24");
  ~PrivateXvfb();
  PrivateXvfb(const PrivateXvfb&) = delete;
  PrivateXvfb& operator=(const PrivateXvfb&) = delete;

  explicit operator bool() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
};

struct CpuShare {
  double program = 0, server = 0;  // CPU seconds per second of wall time
  double seconds = 0;              // wall time
  int frames = 0;
};

// Runs `run`, which returns the frames it made, and shares out the CPU time this process and the
// server `server` (0: none) spent meanwhile over the wall time it took.
template <class Run>
CpuShare MeasureShare(pid_t server, Run run) {
  const auto start = std::chrono::steady_clock::now();
  const double cpu0 = ProcessCpuSeconds(), x0 = ServerCpuSeconds(server);
  CpuShare s;
  s.frames = run();
  s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (s.seconds <= 0) return s;
  s.program = (ProcessCpuSeconds() - cpu0) / s.seconds;
  s.server = (ServerCpuSeconds(server) - x0) / s.seconds;
  return s;
}

// Calls frame(n) every `tick` for `seconds` of wall time, sleeping between; returns the frames.
template <class Frame>
int Paced(double seconds, std::chrono::milliseconds tick, Frame frame) {
  const auto start = std::chrono::steady_clock::now();
  auto next = start;
  int frames = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds)) {
    frame(frames++);
    next += tick;
    std::this_thread::sleep_until(next);
  }
  return frames;
}

}  // namespace bench
