// A child that installs a filter printing what it receives, then crashes as its argument says.
//   crash-probe KIND DUMP_PATH [continue-search|fault-in-filter]
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/crash/exception.h"
#include "platform/crash/stack_walk.h"
#include "platform/crash/tests/crash_kinds.h"

namespace {

// Both settings are fixed from the command line before the filter is installed, since the filter
// runs in the middle of a crash.
LONG g_verdict = EXCEPTION_EXECUTE_HANDLER;
bool g_faultInFilter = false;

LONG PrintingFilter(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD& r = *pointers->ExceptionRecord;
  const CONTEXT& c = *pointers->ContextRecord;
  printf("code=%08X\nflags=%u\naddress=%" PRIxPTR "\nrip=%llx\nparams=%u\n", r.ExceptionCode,
         r.ExceptionFlags, reinterpret_cast<uintptr_t>(r.ExceptionAddress),
         static_cast<unsigned long long>(c.Rip), r.NumberParameters);
  for (DWORD i = 0; i < r.NumberParameters; ++i)
    printf("param%u=%" PRIxPTR "\n", i, r.ExceptionInformation[i]);
  printf("dump=%d\n", platform::crash::DumpFileWritten() ? 1 : 0);
  // Flushed here so that the lines so far get out even if the process dies in the second fault
  // below or in the stack walk.
  fflush(stdout);
  if (g_faultInFilter) crash_kinds::CrashNullWrite();
  platform::crash::SymbolEngine engine;
  if (engine.Initialize()) {
    const auto frames = engine.Walk(c, 64);
    printf("depth=%zu\n", frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
      std::string name;
      // The result is not checked: a frame whose name stays empty still prints its line, so the
      // number of frame lines matches depth.
      engine.FindFunction(frames[i], i, &name);
      printf("frame=%s\n", name.c_str());
    }
  }
  printf("end\n");
  fflush(stdout);
  return g_verdict;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit codes: 2 for missing arguments, 3 for an unknown kind, 0 when the chosen crash returned
  // instead of ending the process.
  if (argc < 3) return 2;
  if (argc > 3 && strcmp(argv[3], "continue-search") == 0) g_verdict = EXCEPTION_CONTINUE_SEARCH;
  if (argc > 3 && strcmp(argv[3], "fault-in-filter") == 0) g_faultInFilter = true;
  platform::crash::SetDumpFilePath(argv[2]);
  SetUnhandledExceptionFilter(&PrintingFilter);
  const std::string dumpPath = argv[2];
  // Scratch files go beside the dump: /tmp/t/a.dmp gives /tmp/t.
  const std::string folder = dumpPath.substr(0, dumpPath.rfind('/'));
  if (!crash_kinds::Crash(argv[1], folder)) return 3;
  return 0;
}
