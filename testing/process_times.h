// What /proc tells of another process's running time, shared by host-sim's timing and the
// start-up anchor so both report the same figure.
#pragma once

#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "testing/proc_stat.h"

namespace process_times {

// The CPU time of `pid` in ms, its ended threads included (clock ticks, so to 10 ms), and the time
// its live threads waited to run (the scheduler's count).
inline void ThreadTimesMs(pid_t pid, double* running, double* waiting) {
  *running = *waiting = 0;
  const auto stat = proc_stat::Read(pid);
  if (!stat) return;
  *running = static_cast<double>(stat->cpuTicks()) * 1000.0 / sysconf(_SC_CLK_TCK);
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
    unsigned long long ran = 0, waited = 0;
    if (schedstat >> ran >> waited) *waiting += waited / 1e6;
  }
  closedir(dir);
}

}  // namespace process_times
