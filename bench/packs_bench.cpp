// Opening the program's eight image packs at start-up, as the application does, against reading
// the same files whole into memory (what opening them cost while packs were read into the heap).
// The resident memory each leaves behind is reported as a counter. Run in the program folder:
// cd build/bin && ./bench_packs
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win/resources.h"
#include "platform/win/wstr.h"

namespace {

const char* const kPacks[] = {"packalpha.dll", "packbeta.dll",   "packgamma.dll",  "packdelta.dll",
                              "packeps_1.dll", "packeps_2.dll", "packeps_3.dll", "packeps_4.dll"};

double ResidentMiB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

void BM_OpenPacks(benchmark::State& state) {
  double grown = 0;
  for (auto _ : state) {
    const double before = ResidentMiB();
    std::vector<HMODULE> modules;
    for (const char* pack : kPacks) modules.push_back(LoadLibraryW(platform::Utf8ToUtf16(pack).c_str()));
    grown = ResidentMiB() - before;
    for (HMODULE m : modules) {
      if (!m) state.SkipWithError("a pack is missing: run in the program folder");
      FreeLibrary(m);
    }
  }
  state.counters["resident_MiB"] = grown;
}
BENCHMARK(BM_OpenPacks)->Unit(benchmark::kMillisecond)->UseRealTime();

// Anchor: each file read whole into a heap buffer.
void BM_ReadPacksWhole(benchmark::State& state) {
  double grown = 0;
  for (auto _ : state) {
    const double before = ResidentMiB();
    std::vector<std::vector<char>> files;
    for (const char* pack : kPacks) {
      const int fd = ::open(pack, O_RDONLY);
      if (fd < 0) {
        state.SkipWithError("a pack is missing: run in the program folder");
        break;
      }
      const off_t size = ::lseek(fd, 0, SEEK_END);
      files.emplace_back(static_cast<size_t>(size));
      if (::pread(fd, files.back().data(), files.back().size(), 0) != size) state.SkipWithError("short read");
      ::close(fd);
    }
    grown = ResidentMiB() - before;
    benchmark::DoNotOptimize(files.data());
  }
  state.counters["resident_MiB"] = grown;
}
BENCHMARK(BM_ReadPacksWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
