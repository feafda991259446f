/*
 * Installs a crash filter and, when it runs, writes the report through the hooks of the program.
 * InstallCrashHandler stores the hooks and the dump path in one shared state, which
 * CrashReportFilter reads later. The filter keeps a fixed order: report, afterReport hook, module
 * list, extra log, closing the log, reading it back, and last the dialog in a separate helper
 * program. Every line passes through CrashContext, so nothing may be logged after closeLog. Hooks
 * that are not set are skipped or replaced by empty text.
 */
#include "common/CrashReport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/crash/child_process.h"
#include "platform/crash/exception.h"
#include "platform/crash/modules.h"
#include "platform/crash/stack_walk.h"
#include "platform/vqsystem/vqSystem.h"
#include "platform/win/no_destructor.h"
#include "platform/win/win32.h"

namespace {

constexpr size_t kMaxFrames = 64;
constexpr size_t kMaxSymbolName = 255;  // the symbol record has room for 256 characters
constexpr size_t kMaxModuleName = 98;
// One byte less than the buffer in CrashContext::Log, which needs it for the ending zero.
constexpr size_t kMaxLogLine = 1023;
constexpr char kExtraLogName[] = "QuillonLogFile.log";
// The extra log is someone else's file: only a regular file is read, and only this much of it.
constexpr size_t kMaxExtraLogBytes = 1024 * 1024;

struct CrashReportState {
  CrashReportHooks hooks;
  std::string dumpPath;
};

// Never destroyed: a crash while the process's statics go must still find it.
CrashReportState& State() {
  static NoDestructor<CrashReportState> state;
  return *state;
}

// The crash context: where every report line goes.
class CrashContext {
 public:
  explicit CrashContext(const std::function<void(const char*)>& log) : log_(log) {}

  void Log(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char buf[kMaxLogLine + 1] = {0};
    va_list args;
    va_start(args, format);
    // Longer text is cut at 1023 bytes, and a newline at its end is lost with the rest.
    vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    if (log_) log_(buf);
  }

 private:
  // A reference, not a copy: the function must outlive the context. The filter passes the one kept
  // in State(), which is never destroyed.
  const std::function<void(const char*)>& log_;
};

unsigned long long U64(uint64_t v) {
  return static_cast<unsigned long long>(v);
}

std::string LocalTime(time_t when, const char* format) {
  tm local{};
  char buf[64] = {0};
  // If the time cannot be converted, buf stays all zeros and the result is an empty string.
  if (localtime_r(&when, &local)) strftime(buf, sizeof buf, format, &local);
  return buf;
}

std::string SystemMessage(int error) {
  if (error == 0) return {};
  char buf[256] = {0};
  // The returned pointer is used, not buf: the GNU strerror_r may answer with a fixed string of
  // its own and leave buf untouched.
  return strerror_r(error, buf, sizeof buf);
}

// Items 1 to 4: the time of the crash.
void WriteTimes(CrashContext& ctx, const CrashReportHooks& hooks) {
  ctx.Log("\n\n\n");
  // The temporary string lives until the whole call is done, so its c_str() may be passed on.
  // Without the hook the line stays, but blank.
  ctx.Log("%s\n", hooks.startText ? hooks.startText().c_str() : "");
  ctx.Log("%s\n", LocalTime(time(nullptr), "[%m/%d/%y  %H:%M:%S]").c_str());
  if (hooks.serverTime)
    ctx.Log("ServerTime: %s\n",
            LocalTime(static_cast<time_t>(hooks.serverTime()), "%Y-%m-%d %H:%M:%S").c_str());
}

// Items 5 to 11. Addresses and registers are 64 bits wide here and printed whole.
void WriteException(CrashContext& ctx, const EXCEPTION_RECORD& r, const CONTEXT& c) {
  ctx.Log("Exception Code\t0x%08x\n", r.ExceptionCode);
  ctx.Log("Exception Flags\t0x%08x\n", r.ExceptionFlags);
  ctx.Log("Exception Address 0x%016llx\n", U64(reinterpret_cast<uintptr_t>(r.ExceptionAddress)));
  // For an access violation the second value is the address the program tried to reach; the first
  // tells reading from writing.
  if (r.ExceptionCode == EXCEPTION_ACCESS_VIOLATION)
    ctx.Log("Address attemp to access 0x%016llx\n", U64(r.ExceptionInformation[1]));
  ctx.Log("\n");
  ctx.Log("rax=0x%016llx rbx=0x%016llx rcx=0x%016llx rdx=0x%016llx %c", U64(c.Rax), U64(c.Rbx), U64(c.Rcx),
          U64(c.Rdx), '\n');
  ctx.Log("rsi=0x%016llx rdi=0x%016llx rsp=0x%016llx rbp=0x%016llx %c", U64(c.Rsi), U64(c.Rdi), U64(c.Rsp),
          U64(c.Rbp), '\n');
  ctx.Log("\n");
}

void WriteFrame(CrashContext& ctx, platform::crash::SymbolEngine& engine,
                const platform::crash::StackFrame& f, size_t index) {
  std::string name;
  platform::crash::SourceLine line;
  const bool hasName = engine.FindFunction(f, index, &name);
  const bool hasLine = engine.FindLine(f, index, &line);
  if (name.size() > kMaxSymbolName) name.resize(kMaxSymbolName);
  const auto p = [&](int i) { return U64(f.params[i]); };
  if (hasName && hasLine)
    ctx.Log("0x%016llx    func %-45s    Line %05i of %s\tArgs 0x%016llx 0x%016llx 0x%016llx 0x%016llx %c",
            U64(f.pc), name.c_str(), line.line, line.file.c_str(), p(0), p(1), p(2), p(3), '\n');
  else if (hasName)
    ctx.Log("0x%016llx    func %-45s\tArgs 0x%016llx 0x%016llx 0x%016llx 0x%016llx %c", U64(f.pc),
            name.c_str(), p(0), p(1), p(2), p(3), '\n');
  else if (hasLine)
    ctx.Log("0x%016llx    Line %05i of %s\tArgs 0x%016llx 0x%016llx 0x%016llx 0x%016llx%c", U64(f.pc),
            line.line, line.file.c_str(), p(0), p(1), p(2), p(3), '\n');
  else
    ctx.Log("0x%016llx 0x%016llx 0x%016llx 0x%016llx 0x%016llx 0x%016llx%c", U64(f.pc), U64(f.returnAddress),
            p(0), p(1), p(2), p(3), '\n');
}

// Items 1 to 15.
void WriteReport(CrashContext& ctx, const CrashReportHooks& hooks, const EXCEPTION_POINTERS& pointers,
                 const std::string& dumpPath) {
  // The symbol engine reads the process's modules once per process.
  static platform::crash::SymbolEngine engine;
  // Runs on the first report only, and its result is kept. On failure the report is just the line
  // below, without time or registers, but the filter still goes on to the hooks and the module
  // list.
  static const bool engineReady = engine.Initialize();
  if (!engineReady) {
    ctx.Log("%s", "InitDbgHelpLib Fail\n");
    return;
  }
  WriteTimes(ctx, hooks);
  WriteException(ctx, *pointers.ExceptionRecord, *pointers.ContextRecord);
  ctx.Log("Exception Call Stack:\n");
  const std::vector<platform::crash::StackFrame> frames = engine.Walk(*pointers.ContextRecord, kMaxFrames);
  ctx.Log("Exception Stack Depth:%d\n", static_cast<int>(frames.size()));
  ctx.Log("AddrPC AddrReturn Param1 Param2 Param3 Param4%c", '\n');
  for (size_t i = 0; i < frames.size(); ++i) WriteFrame(ctx, engine, frames[i], i);
  // The signal handler wrote the dump before anything else could go wrong.
  if (!platform::crash::DumpFileWritten()) ctx.Log("Open %s Fail", dumpPath.c_str());
}

// A module's name in the ANSI code page, at most kMaxModuleName bytes, never cut inside a character.
std::string ModuleNameAnsi(const std::string& utf8) {
  std::u16string wide = platform::Utf8ToUtf16(utf8);
  std::string ansi = platform::WideToAnsi(wide);
  // Drops one UTF-16 unit and converts again, since the byte length of a character depends on the
  // code page. With two bytes each, 50 characters make 100 bytes; one less makes 98, which fits.
  // An empty name also ends the loop.
  while (ansi.size() > kMaxModuleName && !wide.empty()) {
    wide.pop_back();
    ansi = platform::WideToAnsi(wide);
  }
  return ansi;
}

// Items 16 to 18.
void WriteModules(CrashContext& ctx) {
  ctx.Log("\nLoaded Modules\n");
  ctx.Log("--------------------------------------------------\n");
  for (const platform::crash::LoadedModule& m : platform::crash::ListLoadedModules()) {
    // "%p" as the Windows run-time prints it: every hex digit of a pointer, upper case, no prefix.
    ctx.Log("0x%016llX - 0x%016llX %s --------- ver: %u.%u.%u.%u\n", U64(m.base), U64(m.end),
            ModuleNameAnsi(m.name).c_str(), m.version[0], m.version[1], m.version[2], m.version[3]);
  }
}

// Item 19: the Dolby log of the current folder, line by line; a line too long ends the copy.
void CopyExtraLog(CrashContext& ctx) {
  // O_NONBLOCK keeps the open from waiting for a writer if the name belongs to a pipe, and
  // O_NOCTTY keeps a terminal from becoming the controlling one. If the file cannot be opened, the
  // report gets no heading for it.
  const int fd = open(kExtraLogName, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  // Asks the open descriptor, not the name, so the answer is about the very file that is read
  // below.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return;
  }
  std::string content(kMaxExtraLogBytes, '\0');
  size_t size = 0;
  while (size < content.size()) {
    const ssize_t n = read(fd, content.data() + size, content.size() - size);
    // A signal may interrupt the read before any byte arrives; that is no error, so it tries
    // again.
    if (n < 0 && errno == EINTR) continue;
    // The end of the file and an error both stop here, and what was read so far is still copied.
    if (n <= 0) break;
    size += static_cast<size_t>(n);
  }
  close(fd);
  content.resize(size);

  ctx.Log("\n");
  ctx.Log("Dolby log file:------------------------\n");
  size_t at = 0;
  while (at < content.size()) {
    const size_t newline = content.find('\n', at);
    // A last line without a newline runs to the end of the content: "a\nb" logs a and b, while
    // "a\n" logs only a.
    const size_t end = newline == std::string::npos ? content.size() : newline;
    if (end - at > kMaxLogLine) break;
    ctx.Log("%s\n", content.substr(at, end - at).c_str());
    if (newline == std::string::npos) break;
    at = newline + 1;
  }
}

void ShowDumpErrorDialog(CrashDialogKind kind, const std::string& text) {
  const std::string helper = platform::ProgramDir() + kCrashDialogProgram;
  // Without an executable helper there is no dialog; the report is already in the log by then.
  if (access(helper.c_str(), X_OK) != 0) return;
  // The text goes in on standard input, because a whole log can be larger than an argument may be.
  platform::crash::RunProgramWithInput(
      helper, {"--program", kind == CrashDialogKind::kGame ? "Game" : "Orvanta"}, text);
}

LONG CrashReportFilter(EXCEPTION_POINTERS* pointers) {
  CrashReportState& state = State();
  const CrashReportHooks& hooks = state.hooks;
  CrashContext ctx(hooks.log);
  ctx.Log("dump file path: %s\n", state.dumpPath.c_str());
  WriteReport(ctx, hooks, *pointers, state.dumpPath);
  if (hooks.afterReport) hooks.afterReport();
  WriteModules(ctx);
  CopyExtraLog(ctx);
  // Has to come before readLog, and after the last ctx.Log.
  if (hooks.closeLog) hooks.closeLog();
  const std::string text = hooks.readLog ? hooks.readLog() : std::string();
  // Comes before the helper starts, as the report is complete once the log is closed and read
  // back.
  platform::crash::NotifyReportWritten();
  ShowDumpErrorDialog(hooks.dialog, text);
  // The process ends with the crash's status: a crash must not read as success.
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

std::string GetCrashDumpFilePath(const std::string& moduleName) {
  WCHAR module[MAX_PATH] = {0};
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::u16string drive, dir, name;
  SplitPath(module, &drive, &dir, &name, nullptr);
  // Only the file name is replaced; drive and folder stay those of the running program. For
  // C:\app\Main.exe and "Game" the result is C:\app\log\Game.dmp, and for an empty name it is
  // C:\app\log\Main.dmp.
  if (!moduleName.empty()) SplitPath(platform::AnsiToWide(moduleName), nullptr, nullptr, &name, nullptr);
  return platform::WideToAnsi(drive + dir + u"log\\" + name + u".dmp");
}

std::string ReadCrashLogText(const std::string& ansiPath) {
  const int fd = open(platform::NativePathAnsi(ansiPath).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, because building the message may allocate memory and change errno.
    const int error = errno;
    return "Open " + ansiPath + " file error " + SystemMessage(error);
  }
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return text;
}

void InstallCrashHandler(CrashReportHooks hooks) {
  CrashReportState& state = State();
  // Must come before the move below, which may leave moduleName empty.
  state.dumpPath = GetCrashDumpFilePath(hooks.moduleName);
  state.hooks = std::move(hooks);
  platform::crash::SetDumpFilePath(platform::NativePathAnsi(state.dumpPath));
  // Comes last: a crash can arrive as soon as the filter is set, and it needs the state and the
  // dump path in place.
  SetUnhandledExceptionFilter(&CrashReportFilter);
}

void InstallCrashHandler(const char* moduleName) {
  CrashReportHooks hooks;
  // Passed through "%s", because the text is finished and a percent sign in it must not be read as
  // a format.
  hooks.log = [](const char* text) { Release_WriteLogF("%s", text); };
  hooks.startText = [] { return std::string(GetExeStartTime()); };
  hooks.afterReport = [] { DumpCachLog(); };
  // No closeLog or serverTime hook is set here, so the log is read back without being closed first
  // and the report has no server time.
  hooks.readLog = [] {
    const char* path = Engine_GetFileLog()->GetLogFileName();
    return ReadCrashLogText(path ? path : "");
  };
  hooks.moduleName = moduleName ? moduleName : "";
  hooks.dialog = CrashDialogKind::kGame;
  InstallCrashHandler(std::move(hooks));
}
