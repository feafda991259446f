// The crash report of both programs: the top-level exception filter. When a thread faults or throws
// an exception nobody catches, it writes the report into the program's log (the time, the server
// time, the exception, the registers, the call stack, the loaded modules, the Dolby log found in the
// current folder), has the dump written to "log\<program>.dmp", closes the log, shows the whole log
// in the program's error dialog and ends the process with a failure status.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Whose error dialog a crash shows.
enum class CrashDialogKind { kOrvanta, kGame };

// What the report needs of the program it runs in. Called on the reporter thread, after the crash.
struct CrashReportHooks {
  // One call per report item; each becomes one entry of the program's log.
  std::function<void(const char* text)> log;
  // The second line of the report: the program's start date (or time).
  std::function<std::string()> startText;
  // The server time in seconds; without it the report has no "ServerTime" line.
  std::function<uint32_t()> serverTime;
  // Right after the report, before the module list.
  std::function<void()> afterReport;
  // Closes the log before it is read back.
  std::function<void()> closeLog;
  // The log of the run as the dialog shows it (see ReadCrashLogText).
  std::function<std::string()> readLog;
  // Names the dump file; empty: the program file's name. The extension becomes ".dmp".
  std::string moduleName;
  CrashDialogKind dialog = CrashDialogKind::kOrvanta;
};

// Installs the crash filter for every thread (Orvanta's start-up, with its log and clock).
void InstallCrashHandler(CrashReportHooks hooks);

// Game's crash filter: reports through the system library's log, names the dump after `moduleName`
// and shows Game's dialog. Game calls it first at start-up with "Game".
void InstallCrashHandler(const char* moduleName);

// The dump file's path, ANSI: the program's folder, "log\", the module's name with ".dmp".
std::string GetCrashDumpFilePath(const std::string& moduleName);

// The whole file at `ansiPath`, or "Open <path> file error <the system's reason>" when it cannot be
// opened.
std::string ReadCrashLogText(const std::string& ansiPath);

// The helper program beside the programs that shows the error dialog.
inline constexpr char kCrashDialogProgram[] = "crash-dialog";
