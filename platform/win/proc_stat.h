// A process's line of /proc/<pid>/stat, read apart once for whoever looks at another process: the
// window table asks whether an owner lives, the tests and benches what their children do.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace platform::win {

struct ProcStat {
  pid_t pid = 0;
  std::string name;                 // without its brackets
  std::vector<std::string> fields;  // what follows the name: state, parent, group, ...

  // None when the process is gone or its line cannot be read apart. The name may hold spaces and
  // brackets, so it ends at the last ')'.
  static std::optional<ProcStat> Read(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    ProcStat stat;
    stat.pid = pid;
    stat.name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    for (std::string field; rest >> field;) stat.fields.push_back(field);
    if (stat.fields.size() < 3) return std::nullopt;
    return stat;
  }
  // Every process now in /proc. Processes come and go while it is read: nothing here throws.
  static std::vector<ProcStat> All() {
    std::vector<ProcStat> all;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end;
         it.increment(error)) {
      const std::string name = it->path().filename().string();
      if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
      if (auto stat = Read(static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10)))) all.push_back(*stat);
    }
    return all;
  }

  char state() const { return fields.empty() || fields[0].empty() ? '?' : fields[0][0]; }
  pid_t parent() const { return static_cast<pid_t>(Number(1)); }
  pid_t group() const { return static_cast<pid_t>(Number(2)); }
  // User and system time of the whole process, in clock ticks.
  unsigned long long cpuTicks() const { return static_cast<unsigned long long>(Number(11) + Number(12)); }
  // When the process started, in clock ticks after boot; 0 when the line does not hold it.
  unsigned long long startTime() const { return static_cast<unsigned long long>(Number(19)); }

 private:
  long long Number(size_t field) const {
    return field < fields.size() ? std::strtoll(fields[field].c_str(), nullptr, 10) : 0;
  }
};

}  // namespace platform::win
