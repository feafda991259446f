// Test helpers: a temporary folder per test and a child program run to its end.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "testing/child_process.h"

namespace crash_test {

class TempFolder {
 public:
  TempFolder() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/crash-test-XXXXXX";
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The folder of this test program, where the test children are built too.
inline std::string TestProgramDir() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

// The program folder the build lays out (build/bin).
inline std::string ProgramFolder() {
  const char* dir = getenv("ORVANTA_PROGRAM_DIR");
  return dir && *dir ? std::string(dir) : TestProgramDir() + "/../bin";
}

struct ChildResult {
  bool exited = false;
  int exitCode = -1;
  bool signaled = false;
  int signal = 0;
  bool timedOut = false;
  std::string out;
  std::string err;
};

// A child program started in `cwd` with its output going to files there, in a process group of its
// own that goes with the object. The child gets this environment without DISPLAY (unless
// `keepDisplay`), plus `extraEnv` ("NAME=value").
class Child {
 public:
  Child(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
        const std::vector<std::string>& extraEnv = {}, bool keepDisplay = false)
      : outPath_(cwd + "/.child-stdout"), errPath_(cwd + "/.child-stderr") {
    // Children that die of their signal leave no core file behind.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    test_child::Options options;
    options.cwd = cwd;
    options.env = extraEnv;
    if (!keepDisplay) options.unset = {"DISPLAY"};
    options.stdoutFile = outPath_;
    options.stderrFile = errPath_;
    process_ = std::make_unique<test_child::ChildProcess>(std::move(argStrings), options);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Waits for the end (killing the child after `timeoutSeconds`) and collects what it wrote.
  ChildResult Wait(int timeoutSeconds = 60) {
    ChildResult result;
    if (!process_->Started()) return result;
    const int status = process_->Wait(std::chrono::seconds(timeoutSeconds));
    result.timedOut = status == -1;
    if (status != -1) {
      result.exited = WIFEXITED(status);
      result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
      result.signaled = WIFSIGNALED(status);
      result.signal = result.signaled ? WTERMSIG(status) : 0;
    }
    result.out = ReadFile(outPath_);
    result.err = ReadFile(errPath_);
    return result;
  }

 private:
  std::string outPath_;
  std::string errPath_;
  std::unique_ptr<test_child::ChildProcess> process_;
};

inline ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                            const std::string& cwd, const std::vector<std::string>& extraEnv = {},
                            int timeoutSeconds = 60) {
  return Child(program, args, cwd, extraEnv).Wait(timeoutSeconds);
}

}  // namespace crash_test
