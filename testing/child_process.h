// A program a test starts, tied to the test's life: it runs in a process group of its own that
// goes when the object goes, when the test program ends by std::terminate, or (PR_SET_PDEATHSIG)
// when the thread that started it ends. It holds none of the test's descriptors, so an orphan can
// never keep the pipe ctest reads open. Its output is read with a ceiling, never a wait without end.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testing/eventually.h"
#include "testing/test_files.h"

extern char** environ;

namespace test_child {

// Every live child's group, killed when the test program ends without running destructors. The
// slots are lock-free and never destroyed, so a terminate handler and a static's destructor may
// both use them.
class LiveGroups {
 public:
  static void Add(pid_t group) {
    static std::once_flag installed;
    std::call_once(installed, [] {
      Owner() = getpid();
      Previous() = std::set_terminate(&OnTerminate);
      std::atexit(&KillAll);
    });
    for (auto& slot : Slots()) {
      pid_t empty = 0;
      if (slot.compare_exchange_strong(empty, group)) return;
    }
  }
  static void Remove(pid_t group) {
    for (auto& slot : Slots()) {
      pid_t expected = group;
      if (slot.compare_exchange_strong(expected, 0)) return;
    }
  }

 private:
  static std::array<std::atomic<pid_t>, 256>& Slots() {
    static std::array<std::atomic<pid_t>, 256> slots{};
    return slots;
  }
  static std::terminate_handler& Previous() {
    static std::terminate_handler previous = nullptr;
    return previous;
  }
  static pid_t& Owner() {
    static pid_t owner = 0;
    return owner;
  }
  static void KillAll() {
    // A forked copy of the test program (a death test) leaves the children alone.
    if (getpid() != Owner()) return;
    for (auto& slot : Slots())
      if (const pid_t group = slot.load(); group > 0) kill(-group, SIGKILL);
  }
  static void OnTerminate() {
    KillAll();
    if (Previous()) Previous()();
    std::abort();
  }
};

struct Options {
  std::string cwd;                 // the child's working folder; empty: ours
  std::vector<std::string> env;    // "NAME=value" added to (or replacing) ours
  std::vector<std::string> unset;  // names left out of the child's environment
  std::string stdoutFile;          // standard output into this file; empty: kept for ReadLine
  std::string stderrFile;          // standard error into this file; empty: kept for Errors()
};

// A descriptor closed with the object.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.fd_, -1));
    return *this;
  }
  int get() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// The child's output goes to files (a memory file unless the test names one), never to a pipe: a
// child whose output nobody reads for a while would stop at a full pipe, holding whatever it locked.
//
// PR_SET_PDEATHSIG follows the thread that forked, not the process: a child started from another
// thread than the test's main one dies when that thread ends. Start children that must outlive a
// helper thread from the main thread.
class ChildProcess {
 public:
  // `args[0]` is a path, or a name looked up in PATH. Throws std::runtime_error when the helper
  // cannot set the child up; a program that cannot be started leaves Started() false.
  explicit ChildProcess(std::vector<std::string> args, const Options& options = {}) {
    if (!args.empty() && args[0].find('/') == std::string::npos) args[0] = InPath(args[0]);
    name_ = args.empty() ? std::string() : args[0].substr(args[0].rfind('/') + 1);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      bool keep = true;
      for (const auto& u : options.unset) keep = keep && u != name;
      for (const auto& o : options.env) keep = keep && o.substr(0, o.find('=')) != name;
      if (keep) env.push_back(entry);
    }
    env.insert(env.end(), options.env.begin(), options.env.end());
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Every descriptor the child gets is made before the fork: a failure here ends the test, not
    // a child left writing to the test's own output.
    Fd outFile(options.stdoutFile.empty()
                   ? memfd_create("child-stdout", MFD_CLOEXEC)
                   : open(options.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    Need(outFile, "its output", options.stdoutFile);
    Fd errFile(options.stderrFile.empty()
                   ? memfd_create("child-stderr", MFD_CLOEXEC)
                   : open(options.stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    Need(errFile, "its standard error", options.stderrFile);
    Fd reader(options.stdoutFile.empty() ? dup(outFile.get())
                                         : open(options.stdoutFile.c_str(), O_RDONLY | O_CLOEXEC));
    Need(reader, "its output for reading", options.stdoutFile);
    Fd devNull(open("/dev/null", O_RDONLY | O_CLOEXEC));
    Need(devNull, "its input", "/dev/null");
    // The child writes here why it could not start; a successful exec closes it.
    int report[2] = {-1, -1};
    if (pipe2(report, O_CLOEXEC) != 0) Need(Fd(), "a pipe", "");
    Fd reportRead(report[0]), reportWrite(report[1]);

    const pid_t parent = getpid();
    const char* cwd = options.cwd.empty() ? nullptr : options.cwd.c_str();
    const int in = devNull.get(), out = outFile.get(), err = errFile.get(), why = report[1];
    // Between fork and exec only async-signal-safe calls: the test program may have threads.
    pid_ = fork();
    if (pid_ < 0) Need(Fd(), "a process", "");
    if (pid_ == 0) {
      setpgid(0, 0);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
      // A descriptor already in its place only loses its close-on-exec mark.
      const auto put = [](int fd, int target) { fd == target ? fcntl(fd, F_SETFD, 0) : dup2(fd, target); };
      put(in, 0);
      put(out, 1);
      put(err, 2);
      // The report pipe survives until the exec closes it.
      if (why > 3) close_range(3, static_cast<unsigned>(why) - 1, 0);
      close_range(static_cast<unsigned>(why) + 1, ~0u, 0);
      if (!cwd || chdir(cwd) == 0) execve(argv[0], argv.data(), envp.data());
      const int error = errno;
      (void)!write(why, &error, sizeof error);
      _exit(127);
    }
    // Both sides set the group, so it exists before anyone signals it.
    setpgid(pid_, pid_);
    LiveGroups::Add(pid_);
    reportWrite.Reset();
    int error = 0;
    ssize_t n;
    while ((n = read(reportRead.get(), &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof error)) {
      waitpid(pid_, nullptr, 0);
      LiveGroups::Remove(pid_);
      pid_ = -1;
      std::cerr << "cannot start " << args[0] << ": " << std::strerror(error) << "\n";
    }
    out_ = std::move(reader);
    if (options.stderrFile.empty()) err_ = std::move(errFile);
  }

  ~ChildProcess() {
    Kill();
    const std::string errors = Errors();
    if (!errors.empty()) std::cerr << "--- standard error of " << name_ << " ---\n" << errors;
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // The next line of the child's output, without its end; false at the end of the output (the
  // child ended and everything it wrote was read) or when no line came within `ceiling`.
  bool ReadLine(std::string* line, std::chrono::milliseconds ceiling = std::chrono::seconds(60)) {
    line->clear();
    const auto deadline = std::chrono::steady_clock::now() + ceiling;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
      const size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        *line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return true;
      }
      if (out_.get() < 0) break;
      // Seen ended before the read: what it wrote before its end is in the file by then.
      const bool ended = Ended();
      if (ReadMore()) {
        pause = std::chrono::milliseconds(1);
        continue;
      }
      if (ended) {
        out_.Reset();
        break;
      }
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    if (buffer_.empty()) return false;
    line->swap(buffer_);
    buffer_.clear();
    return true;
  }

  // Waits for the child's end, killing its group after `ceiling`; the wait status, or -1 when it
  // had to be killed or never started.
  int Wait(std::chrono::milliseconds ceiling = std::chrono::seconds(120)) {
    if (pid_ <= 0) return status_;
    // Seen ended but not reaped, so its pid (and group id) cannot be taken by another yet.
    if (!Eventually([this] { return Ended(); }, ceiling, std::chrono::milliseconds(5))) {
      Kill();
      return -1;
    }
    // What it started goes with it.
    kill(-pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    LiveGroups::Remove(pid_);
    pid_ = -1;
    status_ = status;
    return status_;
  }

  // The exit code after Wait, or -1 when it did not exit by itself.
  int ExitCode() const { return status_ >= 0 && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

  void Kill() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    LiveGroups::Remove(pid_);
    pid_ = -1;
  }

  // What the child wrote to its standard error so far (when it was not sent to a file).
  std::string Errors() const {
    std::string text;
    if (err_.get() < 0) return text;
    char chunk[4096];
    off_t at = 0;
    ssize_t n;
    while ((n = pread(err_.get(), chunk, sizeof chunk, at)) > 0) {
      text.append(chunk, static_cast<size_t>(n));
      at += n;
    }
    return text;
  }

 private:
  static void Need(const Fd& fd, const char* what, const std::string& path) {
    if (fd.get() >= 0) return;
    throw std::runtime_error("cannot make " + std::string(what) + (path.empty() ? "" : " (" + path + ")") +
                             " for a child: " + std::strerror(errno));
  }

  static std::string InPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
      if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return folder + "/" + name;
    return name;
  }

  // Whether the child has ended (or was reaped already).
  bool Ended() const {
    if (pid_ <= 0) return true;
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           info.si_pid != 0;
  }

  // Appends what the child wrote since the last read; false when nothing new came.
  bool ReadMore() {
    char chunk[8192];
    bool more = false;
    ssize_t n;
    while ((n = pread(out_.get(), chunk, sizeof chunk, readAt_)) > 0 || (n < 0 && errno == EINTR)) {
      if (n <= 0) continue;
      buffer_.append(chunk, static_cast<size_t>(n));
      readAt_ += n;
      more = true;
    }
    return more;
  }

  pid_t pid_ = -1;
  Fd out_;
  Fd err_;
  off_t readAt_ = 0;
  int status_ = -1;
  std::string buffer_;
  std::string name_;
};

}  // namespace test_child
