// A program a test starts, tied to the test's life: it runs in a process group of its own that
// goes when the object goes, when the test program ends by std::terminate, or (PR_SET_PDEATHSIG)
// when the test program dies. It holds none of the test's descriptors, so an orphan can never keep
// the pipe ctest reads open. Its output is read with a ceiling, never a wait without end.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include <string>
#include <thread>
#include <vector>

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
  std::string stdoutFile;          // standard output into this file in place of a pipe
  std::string stderrFile;          // standard error into this file; empty: kept for Errors()
};

class ChildProcess {
 public:
  // `args[0]` is a path, or a name looked up in PATH.
  explicit ChildProcess(std::vector<std::string> args, const Options& options = {}) {
    if (!args.empty() && args[0].find('/') == std::string::npos) args[0] = InPath(args[0]);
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

    int out[2] = {-1, -1};
    if (options.stdoutFile.empty() && pipe2(out, O_CLOEXEC) != 0) return;
    const int outFile = options.stdoutFile.empty() ? -1
                                                   : open(options.stdoutFile.c_str(),
                                                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int errFile = options.stderrFile.empty() ? memfd_create("child-stderr", MFD_CLOEXEC)
                                                   : open(options.stderrFile.c_str(),
                                                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t parent = getpid();
    const char* cwd = options.cwd.empty() ? nullptr : options.cwd.c_str();
    // Between fork and exec only async-signal-safe calls: the test program may have threads.
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
      // A descriptor already in its place only loses its close-on-exec mark.
      const auto put = [](int fd, int target) { fd == target ? fcntl(fd, F_SETFD, 0) : dup2(fd, target); };
      put(devNull, 0);
      put(outFile >= 0 ? outFile : out[1], 1);
      put(errFile, 2);
      close_range(3, ~0u, 0);
      if (cwd && chdir(cwd) != 0) _exit(127);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    if (pid_ > 0) {
      // Both sides set the group, so it exists before anyone signals it.
      setpgid(pid_, pid_);
      LiveGroups::Add(pid_);
    }
    if (out[1] >= 0) close(out[1]);
    if (outFile >= 0) close(outFile);
    if (devNull >= 0) close(devNull);
    out_ = out[0];
    if (options.stderrFile.empty()) {
      err_ = errFile;
    } else if (errFile >= 0) {
      close(errFile);
    }
    name_ = args.empty() ? std::string() : args[0].substr(args[0].rfind('/') + 1);
  }

  ~ChildProcess() {
    Kill();
    if (out_ >= 0) close(out_);
    const std::string errors = Errors();
    if (!errors.empty()) std::cerr << "--- standard error of " << name_ << " ---\n" << errors;
    if (err_ >= 0) close(err_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // The next line of the child's output, without its end; false at the end of the output or when
  // no line came within `ceiling`.
  bool ReadLine(std::string* line, std::chrono::milliseconds ceiling = std::chrono::seconds(60)) {
    line->clear();
    const auto deadline = std::chrono::steady_clock::now() + ceiling;
    for (;;) {
      const size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        *line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return true;
      }
      if (out_ < 0) break;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{out_, POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
      char chunk[4096];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(out_);
        out_ = -1;
        break;
      }
      buffer_.append(chunk, static_cast<size_t>(n));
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
    const auto deadline = std::chrono::steady_clock::now() + ceiling;
    siginfo_t info{};
    // Seen ended but not reaped, so its pid (and group id) cannot be taken by another yet.
    while (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (info.si_pid == 0) {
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
    if (err_ < 0) return text;
    char chunk[4096];
    off_t at = 0;
    ssize_t n;
    while ((n = pread(err_, chunk, sizeof chunk, at)) > 0) {
      text.append(chunk, static_cast<size_t>(n));
      at += n;
    }
    return text;
  }

 private:
  static std::string InPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
      if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return folder + "/" + name;
    return name;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  int status_ = -1;
  std::string buffer_;
  std::string name_;
};

// A whole file read without exceptions; empty when it cannot be read (a process that has just
// ended leaves /proc/<pid>/ files that fail on read).
inline std::string ReadWholeFile(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char chunk[4096];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
  close(fd);
  return text;
}

}  // namespace test_child
