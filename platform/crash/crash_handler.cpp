// The fatal-signal and terminate handlers, and the reporter thread that runs the filter.
//
// In the handler only async-signal-safe work is done, on storage made before any crash: copying the
// signal information and the registers, reading /proc/self/maps with read(2), writing the dump with
// write(2), and waking the reporter through a pipe. The filter (formatting, symbols, the program's
// log, the dialog) runs on the reporter thread, which allocates and locks like any other thread.
// If the crash left a lock taken that the reporter needs (a malloc arena, the log's lock), the
// reporter would block: the faulting thread watches it and ends the process when the report is not
// written in time, so a crash never hangs the program without a dialog on screen.
//
// One liberty is taken in the handler: the faulting thread's stack goes to write(2) as it stands. The
// kernel copies it and answers EFAULT where the readable memory ends, so a broken stack shortens the
// dump instead of faulting the handler.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <exception>
#include <latch>
#include <mutex>
#include <thread>

#include "platform/crash/crash_capture.h"
#include "platform/crash/dump_writer.h"
#include "platform/crash/exception.h"
#include "platform/crash/maps_reader.h"

namespace platform::crash {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kReportTimeoutMs = 30000;
constexpr uint64_t kRedZone = 128;                   // bytes below the stack pointer a leaf may use
constexpr uint64_t kMaxStackBytes = 512 * 1024;      // of the faulting stack kept in the dump
constexpr uint64_t kStackOverflowReach = 64 * 1024;  // a fault this close to the stack pointer...
constexpr size_t kAlternateStackBytes = 128 * 1024;

struct HandlerState {
  std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> filter{nullptr};
  std::atomic<pid_t> crashingThread{0};
  std::atomic<pid_t> reporterThread{0};
  std::atomic<bool> dumpWritten{false};
  std::atomic<bool> reportWritten{false};
  std::atomic<bool> hasDumpPath{false};
  int wakeRead = -1;
  int wakeWrite = -1;
  int doneRead = -1;
  int doneWrite = -1;
  char dumpPath[PATH_MAX] = {};
  char dumpFolder[PATH_MAX] = {};
  CrashCapture capture;
};

HandlerState g_state;
std::once_flag g_installed;

pid_t CurrentThread() {
  return static_cast<pid_t>(syscall(SYS_gettid));
}

void WriteStderr(const char* text) {
  const ssize_t ignored = write(STDERR_FILENO, text, strlen(text));
  (void)ignored;
}

[[noreturn]] void ParkForever() {
  for (;;) pause();
}

int ExitStatus(const CrashCapture& capture) {
  return 128 + (capture.uncaughtException ? SIGABRT : capture.facts.signo);
}

// The first crash is reported; a thread that crashes meanwhile waits for the end. A fault of the
// reporter itself, or a second fault of the reporting thread, ends the process at once.
void ClaimCrash() {
  const pid_t self = CurrentThread();
  pid_t expected = 0;
  if (g_state.crashingThread.compare_exchange_strong(expected, self)) return;
  if (expected == self || self == g_state.reporterThread.load()) {
    WriteStderr("crash: fault while reporting a crash\n");
    _exit(ExitStatus(g_state.capture));
  }
  ParkForever();
}

void LocateStack(CrashCapture& c) {
  const uint64_t sp = c.context.Rsp;
  Mapping stack;
  if (!(FindMapping(sp, &stack) && stack.readable) &&
      !(FindMappingAbove(sp, kStackOverflowReach, &stack) && stack.readable))
    return;
  c.stackStart = sp - kRedZone > stack.start && sp >= kRedZone ? sp - kRedZone : stack.start;
  c.stackEnd = stack.end - c.stackStart > kMaxStackBytes ? c.stackStart + kMaxStackBytes : stack.end;
}

bool LooksLikeStackOverflow(const CrashCapture& c) {
  if (c.facts.signo != SIGSEGV || c.facts.siCode <= 0) return false;
  const uint64_t address = c.facts.faultAddress;
  const uint64_t sp = c.context.Rsp;
  const uint64_t distance = address > sp ? address - sp : sp - address;
  if (distance > kStackOverflowReach) return false;
  Mapping m;
  return !(FindMapping(address, &m) && (m.readable || m.writable));
}

void CaptureCommon(CrashCapture& c) {
  c.pid = getpid();
  c.tid = CurrentThread();
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  c.time = now.tv_sec;
}

void CaptureRegisters(const ucontext_t& uc, CrashCapture& c) {
  const greg_t* g = uc.uc_mcontext.gregs;
  auto u = [](greg_t v) { return static_cast<ULONGLONG>(v); };
  CONTEXT& x = c.context;
  x.Rax = u(g[REG_RAX]), x.Rbx = u(g[REG_RBX]), x.Rcx = u(g[REG_RCX]), x.Rdx = u(g[REG_RDX]);
  x.Rsi = u(g[REG_RSI]), x.Rdi = u(g[REG_RDI]), x.Rbp = u(g[REG_RBP]), x.Rsp = u(g[REG_RSP]);
  x.R8 = u(g[REG_R8]), x.R9 = u(g[REG_R9]), x.R10 = u(g[REG_R10]), x.R11 = u(g[REG_R11]);
  x.R12 = u(g[REG_R12]), x.R13 = u(g[REG_R13]), x.R14 = u(g[REG_R14]), x.R15 = u(g[REG_R15]);
  x.Rip = u(g[REG_RIP]);
  x.EFlags = static_cast<DWORD>(g[REG_EFL]);
  const uint64_t segments = u(g[REG_CSGSFS]);
  x.SegCs = static_cast<WORD>(segments & 0xFFFF);
  x.SegGs = static_cast<WORD>((segments >> 16) & 0xFFFF);
  x.SegFs = static_cast<WORD>((segments >> 32) & 0xFFFF);
  c.err = u(g[REG_ERR]);
  c.trapno = u(g[REG_TRAPNO]);
  c.oldmask = u(g[REG_OLDMASK]);
  c.cr2 = u(g[REG_CR2]);
  if (uc.uc_mcontext.fpregs) {
    static_assert(sizeof(*uc.uc_mcontext.fpregs) == sizeof c.fpState);
    memcpy(c.fpState, uc.uc_mcontext.fpregs, sizeof c.fpState);
    x.MxCsr = uc.uc_mcontext.fpregs->mxcsr;
    c.hasFpState = true;
  }
}

void CaptureSignal(int signo, const siginfo_t& info, const ucontext_t& uc) {
  CrashCapture& c = g_state.capture;
  CaptureCommon(c);
  c.facts.signo = signo;
  c.facts.siCode = info.si_code;
  c.siErrno = info.si_errno;
  const bool raisedByCpu = info.si_code > 0 && signo != SIGABRT;
  c.facts.faultAddress = raisedByCpu ? reinterpret_cast<uint64_t>(info.si_addr) : 0;
  CaptureRegisters(uc, c);
  c.facts.pageFaultError = c.err;
  c.facts.stackOverflow = LooksLikeStackOverflow(c);
  LocateStack(c);
  FillExceptionRecord(c.facts, c.context.Rip, &c.record);
}

// Writes the dump, wakes the reporter and watches it until the report is written.
[[noreturn]] void HandOver() {
  CrashCapture& c = g_state.capture;
  if (g_state.hasDumpPath.load()) {
    mkdir(g_state.dumpFolder, 0755);  // the log folder, when the log has not made it yet
    g_state.dumpWritten = WriteDumpFile(g_state.dumpPath, c);
  }
  std::atomic_thread_fence(std::memory_order_release);
  const char byte = 1;
  if (g_state.wakeWrite < 0 || write(g_state.wakeWrite, &byte, 1) != 1) {
    WriteStderr("crash: no reporter\n");
    _exit(ExitStatus(c));
  }
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long elapsedMs = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (elapsedMs >= kReportTimeoutMs) {
      WriteStderr("crash: the report was not written in time\n");
      _exit(ExitStatus(c));
    }
    pollfd done{g_state.doneRead, POLLIN, 0};
    const int ready = poll(&done, 1, static_cast<int>(kReportTimeoutMs - elapsedMs));
    if (ready > 0) break;
    if (ready < 0 && errno != EINTR) {
      // Without the poll the time limit still holds: wait in small steps.
      const timespec step{0, 10 * 1000 * 1000};
      nanosleep(&step, nullptr);
    }
  }
  ParkForever();  // the reporter ends the process
}

void OnFatalSignal(int signo, siginfo_t* info, void* context) {
  // A fatal signal sent from outside that lands on the idle reporter is meant for the process; the
  // reporter cannot report on itself, so the main thread takes it.
  if (info->si_code <= 0 && CurrentThread() == g_state.reporterThread.load() &&
      g_state.crashingThread.load() == 0) {
    if (syscall(SYS_tgkill, getpid(), getpid(), signo) == 0) return;
  }
  ClaimCrash();
  CaptureSignal(signo, *info, *static_cast<const ucontext_t*>(context));
  HandOver();
}

// Not inlined: its frame, where the registers were taken, must stay while the report reads it.
[[noreturn]] __attribute__((noinline)) void OnTerminate() {
  ucontext_t uc{};  // getcontext leaves some registers and most of the FP area unwritten
  getcontext(&uc);
  ClaimCrash();
  CrashCapture& c = g_state.capture;
  CaptureCommon(c);
  CaptureRegisters(uc, c);
  LocateStack(c);
  // std::terminate without an exception in flight is an abort (a noexcept breach, a joinable thread
  // destroyed); with one, it is the uncaught exception.
  c.uncaughtException = std::current_exception() != nullptr;
  if (c.uncaughtException) {
    FillUncaughtExceptionRecord(c.context.Rip, &c.record);
  } else {
    c.facts.signo = SIGABRT;
    FillExceptionRecord(c.facts, c.context.Rip, &c.record);
  }
  HandOver();
}

[[noreturn]] void RunFilter() {
  std::atomic_thread_fence(std::memory_order_acquire);
  CrashCapture& c = g_state.capture;
  EXCEPTION_POINTERS pointers{&c.record, &c.context};
  const LPTOP_LEVEL_EXCEPTION_FILTER filter = g_state.filter.load();
  const LONG verdict = filter ? filter(&pointers) : EXCEPTION_CONTINUE_SEARCH;
  NotifyReportWritten();
  if (verdict == EXCEPTION_EXECUTE_HANDLER) _exit(ExitStatus(c));
  // The signal's default action ends the process, as if no filter had been installed.
  const int signo = c.uncaughtException ? SIGABRT : c.facts.signo;
  signal(signo, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signo);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(signo);
  _exit(ExitStatus(c));
}

void ReporterMain(std::latch* started) {
  // Asynchronous signals go to the program's other threads; faults of this one still reach the handler.
  sigset_t mask;
  sigfillset(&mask);
  for (int signo : kFatalSignals) sigdelset(&mask, signo);
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  g_state.reporterThread = CurrentThread();
  started->count_down();
  char byte = 0;
  for (;;) {
    const ssize_t n = read(g_state.wakeRead, &byte, 1);
    if (n == 1) break;
    if (n < 0 && errno == EINTR) continue;
    return;
  }
  RunFilter();
}

class AlternateStack {
 public:
  AlternateStack() {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_ = kAlternateStackBytes + page;
    void* memory =
        mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) return;
    memory_ = static_cast<char*>(memory);
    mprotect(memory_, page, PROT_NONE);  // an overflow of the handler faults instead of corrupting memory
    stack_t stack{};
    stack.ss_sp = memory_ + page;
    stack.ss_size = kAlternateStackBytes;
    if (sigaltstack(&stack, nullptr) != 0) {
      munmap(memory_, size_);
      memory_ = nullptr;
    }
  }
  ~AlternateStack() {
    if (!memory_) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    munmap(memory_, size_);
  }
  AlternateStack(const AlternateStack&) = delete;
  AlternateStack& operator=(const AlternateStack&) = delete;

 private:
  char* memory_ = nullptr;
  size_t size_ = 0;
};

void Install() {
  int wake[2];
  int done[2];
  if (pipe2(wake, O_CLOEXEC) != 0) return;
  if (pipe2(done, O_CLOEXEC) != 0) {
    close(wake[0]);
    close(wake[1]);
    return;
  }
  g_state.wakeRead = wake[0];
  g_state.wakeWrite = wake[1];
  g_state.doneRead = done[0];
  g_state.doneWrite = done[1];
  std::latch started(1);
  std::thread(ReporterMain, &started).detach();
  started.wait();

  EnableCrashStackForThisThread();
  struct sigaction action {};
  action.sa_sigaction = &OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signo : kFatalSignals) sigaction(signo, &action, nullptr);
  std::set_terminate(&OnTerminate);
}

}  // namespace

void SetDumpFilePath(std::string_view nativePath) {
  g_state.hasDumpPath = false;
  if (nativePath.empty() || nativePath.size() >= sizeof g_state.dumpPath) return;
  memcpy(g_state.dumpPath, nativePath.data(), nativePath.size());
  g_state.dumpPath[nativePath.size()] = 0;
  const size_t slash = nativePath.rfind('/');
  const size_t folderLength = slash == std::string_view::npos ? 0 : slash;
  memcpy(g_state.dumpFolder, nativePath.data(), folderLength);
  g_state.dumpFolder[folderLength] = 0;
  g_state.hasDumpPath = true;
}

bool DumpFileWritten() {
  return g_state.dumpWritten.load();
}

void NotifyReportWritten() {
  if (g_state.reportWritten.exchange(true) || g_state.doneWrite < 0) return;
  const char byte = 1;
  const ssize_t ignored = write(g_state.doneWrite, &byte, 1);
  (void)ignored;
}

void EnableCrashStackForThisThread() {
  thread_local AlternateStack stack;
  (void)stack;
}

}  // namespace platform::crash

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
  std::call_once(platform::crash::g_installed, &platform::crash::Install);
  return platform::crash::g_state.filter.exchange(filter);
}
