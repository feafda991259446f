#include "platform/crash/modules.h"

#include <link.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/win/module.h"

namespace platform::crash {

namespace {

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Up to four numbers separated by dots at `p`; the number of parts read.
int ParseVersion(const char* p, uint16_t version[4]) {
  int parts = 0;
  while (parts < 4 && *p >= '0' && *p <= '9') {
    unsigned long value = 0;
    while (*p >= '0' && *p <= '9') value = value * 10 + static_cast<unsigned long>(*p++ - '0');
    version[parts++] = static_cast<uint16_t>(value > 0xFFFF ? 0xFFFF : value);
    if (*p != '.') break;
    ++p;
  }
  return parts;
}

int OnObject(dl_phdr_info* info, size_t, void* arg) {
  auto* modules = static_cast<std::vector<LoadedModule>*>(arg);
  uint64_t low = UINT64_MAX;
  uint64_t high = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    low = std::min<uint64_t>(low, ph.p_vaddr);
    high = std::max<uint64_t>(high, ph.p_vaddr + ph.p_memsz);
  }
  if (high == 0) return 0;
  LoadedModule module;
  module.base = info->dlpi_addr + low;
  module.end = info->dlpi_addr + high;
  module.path = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : "";
  if (module.path.empty() && modules->empty()) module.path = platform::ProgramPath();
  if (module.path.empty()) return 0;
  module.name = BaseName(module.path);
  // The version lives in the name of the file the link points at (libc.so.6 -> libc.so.6 itself,
  // libstdc++.so.6 -> libstdc++.so.6.0.30).
  char real[PATH_MAX];
  const std::string versioned = realpath(module.path.c_str(), real) ? BaseName(real) : module.name;
  VersionFromFileName(versioned, module.version);
  modules->push_back(std::move(module));
  return 0;
}

}  // namespace

void VersionFromFileName(const std::string& fileName, uint16_t version[4]) {
  memset(version, 0, 4 * sizeof version[0]);
  const size_t so = fileName.rfind(".so.");
  if (so != std::string::npos) {
    ParseVersion(fileName.c_str() + so + 4, version);
    return;
  }
  // "name-1.2.so"; one number alone ("UTF-16.so") is part of the name
  if (fileName.size() > 3 && fileName.compare(fileName.size() - 3, 3, ".so") == 0) {
    const size_t dash = fileName.rfind('-');
    if (dash == std::string::npos) return;
    uint16_t parsed[4] = {};
    const char* start = fileName.c_str() + dash + 1;
    const int parts = ParseVersion(start, parsed);
    // The number must run up to ".so", or it is part of the name.
    const char* afterVersion = start;
    for (int i = 0; i < parts; ++i) {
      while (*afterVersion >= '0' && *afterVersion <= '9') ++afterVersion;
      if (i + 1 < parts) ++afterVersion;
    }
    if (parts > 1 && strcmp(afterVersion, ".so") == 0) memcpy(version, parsed, sizeof parsed);
  }
}

std::vector<LoadedModule> ListLoadedModules() {
  std::vector<LoadedModule> modules;
  dl_iterate_phdr(&OnObject, &modules);
  return modules;
}

}  // namespace platform::crash
