// A child with a program's crash filter that crashes as its arguments say.
//   crash-report-child orvanta|game KIND [--remove-log]
// KIND null-write-at-exit crashes while the process's statics are destroyed.
// "orvanta" installs the filter as Orvanta's start-up does (its log, start date and server time);
// "game" installs Game's (the system library's log).
#include <cstdio>
#include <cstring>
#include <string>

#include "common/CrashReport.h"
#include "orvanta/app/OrvantaCrashReport.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "platform/crash/tests/crash_kinds.h"
#include "platform/vqsystem/vqSystem.h"
#include "platform/win/win32.h"

namespace {

char g_startDate[260] = "[12/31/99]";

// Made before the crash filter's state, so destroyed after it would be at exit.
struct CrashAtExit {
  ~CrashAtExit() {
    if (armed) crash_kinds::CrashNullWrite();
  }
  bool armed = false;
} g_crashAtExit;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  platform::SetProcessArguments(argc, argv);
  const bool game = strcmp(argv[1], "game") == 0;
  const bool removeLog = argc > 3 && strcmp(argv[3], "--remove-log") == 0;
  CTimeCounter clock;
  std::string logPath;
  if (game) {
    InstallCrashHandler("Game");
    Release_WriteLogF("before the crash\n");
    logPath = Engine_GetFileLog()->GetLogFileName();
  } else {
    InstallOrvantaCrashHandler([] { return std::string(g_startDate); });
    SetServerTimeFromHost(1700000000);  // 2023-11-14 22:13:20 UTC
    WriteLog("before the crash\n");
    logPath = GetLogFile().GetPath();
  }
  if (removeLog) remove(platform::NativePathAnsi(logPath).c_str());
  if (strcmp(argv[2], "null-write-at-exit") == 0) {
    g_crashAtExit.armed = true;
    return 0;
  }
  if (!crash_kinds::Crash(argv[2], platform::ProgramDir())) return 3;
  return 0;
}
