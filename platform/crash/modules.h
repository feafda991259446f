// The modules loaded in this process (the program and its shared objects), with their versions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::crash {

struct LoadedModule {
  uint64_t base = 0;
  uint64_t end = 0;
  std::string name;  // the file name, UTF-8
  std::string path;  // as loaded, UTF-8
  uint16_t version[4] = {};
};

// In load order, the program first. A module's version is the one its file name carries
// ("libstdc++.so.6.0.30" is 6.0.30.0, "libdw-0.188.so" is 0.188.0.0); 0.0.0.0 when it has none.
std::vector<LoadedModule> ListLoadedModules();

// The version in a shared object's file name, as ListLoadedModules reads it.
void VersionFromFileName(const std::string& fileName, uint16_t version[4]);

}  // namespace platform::crash
