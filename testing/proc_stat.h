// The tests' and benches' name for the platform's reader of /proc/<pid>/stat.
#pragma once

#include <sys/types.h>

#include <optional>
#include <vector>

#include "platform/win/proc_stat.h"

namespace proc_stat {

using ProcStat = platform::win::ProcStat;

inline std::optional<ProcStat> Read(pid_t pid) {
  return ProcStat::Read(pid);
}
inline std::vector<ProcStat> All() {
  return ProcStat::All();
}

}  // namespace proc_stat
