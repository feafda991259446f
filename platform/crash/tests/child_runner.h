// Test helpers: a temporary folder per test and a child program run to its end.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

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

// A child program started in `cwd` with its output going to files there. The child gets this
// environment without DISPLAY (unless `keepDisplay`), plus `extraEnv` ("NAME=value").
class Child {
 public:
  Child(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
        const std::vector<std::string>& extraEnv = {}, bool keepDisplay = false)
      : outPath_(cwd + "/.child-stdout"), errPath_(cwd + "/.child-stderr") {
    // Children that die of their signal leave no core file behind.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (keepDisplay || strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    if (pid_ > 0) Wait(0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Waits for the end (killing the child after `timeoutSeconds`) and collects what it wrote.
  ChildResult Wait(int timeoutSeconds = 60) {
    ChildResult result;
    if (pid_ <= 0) return result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        result.timedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    result.exited = WIFEXITED(status);
    result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
    result.signaled = WIFSIGNALED(status);
    result.signal = result.signaled ? WTERMSIG(status) : 0;
    result.out = ReadFile(outPath_);
    result.err = ReadFile(errPath_);
    return result;
  }

 private:
  pid_t pid_ = -1;
  std::string outPath_;
  std::string errPath_;
};

inline ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                            const std::string& cwd, const std::vector<std::string>& extraEnv = {},
                            int timeoutSeconds = 60) {
  return Child(program, args, cwd, extraEnv).Wait(timeoutSeconds);
}

}  // namespace crash_test
