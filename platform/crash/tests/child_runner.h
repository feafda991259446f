// A child program run to its end, its output collected from files in its working folder.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/test_files.h"

namespace crash_test {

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
    result.out = test_child::ReadWholeFile(outPath_);
    result.err = test_child::ReadWholeFile(errPath_);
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
