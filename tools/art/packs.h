// What the build's packs hold: per file, the jobs that draw its pictures. Each job makes one or
// more resource entries (an icon group makes its pictures and its directory), so jobs run in
// parallel and the packs come out the same on every build.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win/resources.h"

namespace art {

using Entries = std::vector<platform::PackEntry>;

struct PackPlan {
  std::string file;  // name in the program folder
  std::vector<std::function<Entries()>> jobs;
};

// "#<id>" as resource keys are written.
inline std::string Id(unsigned id) {
  return "#" + std::to_string(id);
}

// A PNG resource of type "PNG".
platform::PackEntry PngEntry(unsigned id, std::vector<uint8_t> png);

// A picture written as a file of its own, at `path` under the program folder.
struct FilePlan {
  std::string path;
  std::function<std::vector<uint8_t>()> draw;
};

std::vector<PackPlan> OrvantaPacks();  // packalpha … packeps_4
std::vector<PackPlan> GamePacks();     // packzeta
std::vector<PackPlan> ProgramPacks();  // Orvanta.res, Game.res
std::vector<FilePlan> WebFiles();      // the pictures web-sim serves

}  // namespace art
