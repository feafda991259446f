// Orvanta as a real process beside the host stand-in.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/module.h"
#include "platform/win/win32.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kBin = platform::ProgramDir() + "../bin/";

struct ProgramRun {
  int status = -1;
  std::vector<std::string> lines;
  std::vector<Clock::time_point> times;
};

// Starts `args` with its standard output into a pipe; returns its pid (-1 when it could not start)
// and the pipe's reading end in `*out`.
pid_t SpawnReadingOutput(std::vector<std::string> args, int* out) {
  *out = -1;
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return -1;
  }
  *out = fds[0];
  return pid;
}

// Runs a program to its end, keeping each line of its output with the time it came.
ProgramRun RunProgram(std::vector<std::string> args) {
  ProgramRun run;
  int fd;
  const pid_t pid = SpawnReadingOutput(std::move(args), &fd);
  if (pid < 0) return run;
  FILE* out = fdopen(fd, "r");
  char line[4096];
  while (fgets(line, sizeof line, out)) {
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    run.lines.push_back(text);
    run.times.push_back(Clock::now());
  }
  fclose(out);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string NewestLog() {
  fs::path newest;
  for (const auto& entry : fs::directory_iterator(kBin + "log"))
    if (newest.empty() || entry.last_write_time() > fs::last_write_time(newest)) newest = entry.path();
  return newest.string();
}

// The log as written: code page 936, like the literals it is compared with.
std::string ReadLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Received(const ProgramRun& run) {
  std::vector<std::string> out;
  for (const auto& line : run.lines)
    if (line.rfind("recv ", 0) == 0) out.push_back(line.substr(5));
  return out;
}

// A peer the program folder's settings point at (web-sim on 18080, channel-sim on 18090), for as
// long as the object lives: the room asks for the server list at start-up and quits without one.
class Peer {
 public:
  explicit Peer(std::vector<std::string> args) {
    int fd;
    pid_ = SpawnReadingOutput(std::move(args), &fd);
    if (pid_ < 0) return;
    char c;  // both print "listening ..." once they listen
    while (read(fd, &c, 1) == 1 && c != '\n') {
    }
    out_ = fd;
  }
  ~Peer() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

class Process : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* pack : {"packalpha.dll", "packbeta.dll", "packgamma.dll", "packdelta.dll"})
      ASSERT_TRUE(fs::exists(kBin + pack)) << "the build lays out " << pack;
  }
  Peer web_{{kBin + "web-sim", "--listen", "127.0.0.1:18080"}};
  Peer channel_{{kBin + "channel-sim", "--listen", "127.0.0.1:18090"}};
};

TEST_F(Process, WithoutAHostWindowOrvantaEndsAtOnceAfterWritingItsLog) {
  const auto start = Clock::now();
  ProgramRun run = RunProgram({kBin + "Orvanta", "-hCopydata4", "-userid7"});
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(run.status, 0);
  const std::string log = NewestLog();
  EXPECT_TRUE(std::regex_search(
      log, std::regex(R"(/log/Orvanta_\[\d\d_\d\d_\d\d\]\d\d-\d\d-\d\d\.log(\.[0-9.]+)?$)")))
      << log;
  EXPECT_NE(ReadLog(log).find("主程序窗口4不存在，退出"), std::string::npos);
}

TEST_F(Process, UnderTheHostOrvantaRegistersAndLeavesWhenTheHostWindowGoes) {
  ProgramRun run =
      RunProgram({kBin + "host-sim", "--close-after", "1", "--", "Orvanta", "-userid10001", "-mytoken5"});
  EXPECT_EQ(run.status, 0);
  auto records = Received(run);
  ASSERT_GE(records.size(), 3u);
  // The main frame's handle, then the room window's.
  EXPECT_TRUE(std::regex_match(records[0], std::regex("700 0200[0-9a-f]{8}[0-9a-f]{8}"))) << records[0];
  EXPECT_NE(records[0].substr(16), "00000000");
  EXPECT_EQ(records[1],
            "700 0600050000000"
            "3bb0000012188000001"
            "24414a020124414a04012441ff0501");
  EXPECT_EQ(records[2].substr(0, 36), "700 0700000000004a00000003ba00000000");
  EXPECT_EQ(records[2].size(), 4u + 84 * 2);
  // The host window went first; the program followed within the host watch's period.
  auto closed = std::find(run.lines.begin(), run.lines.end(), "closed");
  auto exited = std::find(run.lines.begin(), run.lines.end(), "exit 0");
  ASSERT_NE(closed, run.lines.end());
  ASSERT_NE(exited, run.lines.end());
  EXPECT_LT(run.times[exited - run.lines.begin()] - run.times[closed - run.lines.begin()],
            std::chrono::seconds(2));
  const std::string log = ReadLog(NewestLog());
  size_t at = 0;
  for (const char* step : {"启动：InitApp", "启动：OpenSkin", "启动：InitWindows", "启动完成", "退出"}) {
    at = log.find(step, at);
    EXPECT_NE(at, std::string::npos) << step;
  }
}

TEST_F(Process, TheHostsQuitRequestEndsOrvantaWhichSaysGoodbyeWithZero) {
  const std::string script = "/tmp/orvanta_script_" + std::to_string(getpid());
  std::ofstream(script) << "wait-recv 700\nsend 700 0100 05000000 00000000\n";
  ProgramRun run = RunProgram({kBin + "host-sim", "--script", script, "--", "Orvanta", "-userid10001"});
  unlink(script.c_str());
  EXPECT_EQ(run.status, 0);
  auto records = Received(run);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back(), "700 01000500000000000000");
}

// The process with this parent and name, or 0.
pid_t ChildNamed(pid_t parent, const std::string& name) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos || line.find("(" + name + ")") == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent) return static_cast<pid_t>(std::stol(pid));
  }
  return 0;
}

// The token is overwritten in the program's own argument memory once the command line is read, so
// /proc/<pid>/cmdline (and the stack a dump copies) no longer shows it.
TEST_F(Process, TheTokenLeavesTheCommandLineOnceItIsRead) {
  std::vector<std::string> args = {kBin + "host-sim", "--close-after",    "1", "--", "Orvanta",
                                   "-userid10001",    "-mytoken987654321"};
  int fd;
  const pid_t hostSim = SpawnReadingOutput(args, &fd);
  ASSERT_GT(hostSim, 0);
  // Samples of the program's command line while it runs, the last one taken just before it ended.
  std::vector<std::string> samples;
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    pid_t program = 0;
    while (!done) {
      if (!program) program = ChildNamed(hostSim, "Orvanta");
      if (program) {
        std::ifstream in("/proc/" + std::to_string(program) + "/cmdline", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!text.empty()) samples.push_back(text);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  FILE* out = fdopen(fd, "r");
  char line[4096];
  bool registered = false;
  while (fgets(line, sizeof line, out))
    if (std::string(line).rfind("recv 700 02", 0) == 0) registered = true;
  fclose(out);
  int status = 0;
  waitpid(hostSim, &status, 0);
  done = true;
  watcher.join();
  EXPECT_TRUE(registered);
  ASSERT_FALSE(samples.empty());
  const std::string& last = samples.back();
  EXPECT_NE(last.find("-mytoken*********"), std::string::npos) << last;
  EXPECT_EQ(last.find("987654321"), std::string::npos) << last;
  EXPECT_NE(last.find("-userid10001"), std::string::npos);
}

// The stream player's libraries are opened when a stream starts and the HTTP library once the
// windows are registered, not at exec: at its registration the program has none of them mapped. A
// call into one of them that HttpLibrary.cpp or MediaLibraries.cpp does not define links it again.
TEST_F(Process, LibrariesOpenedOnFirstUseAreNotLoadedAtTheRegistration) {
  std::vector<std::string> args = {kBin + "host-sim", "--timing",    "--close-after", "1", "--",
                                   "Orvanta",         "-userid10001"};
  int fd;
  const pid_t hostSim = SpawnReadingOutput(args, &fd);
  ASSERT_GT(hostSim, 0);
  FILE* out = fdopen(fd, "r");
  char line[4096];
  std::string program, maps;
  while (fgets(line, sizeof line, out)) {
    const std::string text = line;
    if (text.rfind("timing-pid ", 0) == 0) program = text.substr(11, text.find('\n') - 11);
    // The program waits in its send until host-sim has printed the record: it is running.
    if (text.rfind("recv 700 02", 0) == 0 && maps.empty() && !program.empty()) {
      std::ifstream in("/proc/" + program + "/maps");
      maps.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  fclose(out);
  int status = 0;
  waitpid(hostSim, &status, 0);
  ASSERT_NE(maps.find("libX11"), std::string::npos) << "no map of the program at its registration";
  for (const char* library : {"libavformat", "libavcodec", "libswscale", "libSDL2", "libcurl"})
    EXPECT_EQ(maps.find(library), std::string::npos) << library;
}

}  // namespace
