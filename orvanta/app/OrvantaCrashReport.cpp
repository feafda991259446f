/*
 * Bundles Orvanta's log, start text and server clock into hooks for the shared crash handler; the
 * log is closed under its own lock.
 */
#include "orvanta/app/OrvantaCrashReport.h"

#include <mutex>

#include "common/CrashReport.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"

void InstallOrvantaCrashHandler(std::function<std::string()> startText) {
  CrashReportHooks crash;
  // Passed through "%s" so that percent signs in the report are not read as formats.
  crash.log = [](const char* text) { WriteLog("%s", text); };
  crash.startText = std::move(startText);
  crash.serverTime = &GetServerTime;
  crash.closeLog = [] {
    std::lock_guard<std::recursive_mutex> lock(GetLogLock());
    GetLogFile().Close();
  };
  crash.readLog = [] { return ReadCrashLogText(GetLogFile().GetPath()); };
  InstallCrashHandler(std::move(crash));
}
