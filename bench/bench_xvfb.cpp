/*
 * Runs a private X server and reads the CPU time of this process and of that server. The
 * constructor spawns Xvfb with a pipe, blocks until the display number arrives on it, then sets
 * DISPLAY, so it must come before the first X connection. A pid_ of 0 marks failure, and the
 * destructor then does nothing.
 */
#include "bench/bench_xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testing/proc_stat.h"

extern char** environ;

namespace bench {

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // The microsecond parts may sum past a million: 1.6 s user and 0.7 s system give 1 + 1.3 = 2.3.
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double ServerCpuSeconds(pid_t pid) {
  if (pid <= 0) return 0;
  const auto stat = proc_stat::Read(pid);
  return stat ? static_cast<double>(stat->cpuTicks()) / static_cast<double>(sysconf(_SC_CLK_TCK)) : 0;
}

PrivateXvfb::PrivateXvfb(const char* screen) {
  int fds[2];
  if (pipe(fds) != 0) return;
  const std::string fd = std::to_string(fds[1]);
  const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen",  "0",
                        screen, "-nolisten",  "tcp",      "-noreset", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);  // its notes on taken displays
  if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = 0;
  posix_spawn_file_actions_destroy(&actions);
  // If this copy of the write end stayed open, the read below would never see end of file when the
  // server exits without writing.
  close(fds[1]);
  // The server writes its display number and a line end, in more than one write.
  std::string number;
  char c;
  while (pid_ && number.size() < 16 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = 0;
    return;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
}

PrivateXvfb::~PrivateXvfb() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace bench
