// Orvanta as a real process beside the host stand-in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/proc_stat.h"
#include "testing/room_peers.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test_child::ChildProcess;

const std::string kBin = test_child::BuildProgramFolder() + "/";

struct ProgramRun {
  int status = -1;
  std::vector<std::string> lines;
  std::vector<Clock::time_point> times;
};

// Runs a program to its end (killed after a generous ceiling), keeping each line of its output with
// the time it came.
ProgramRun RunProgram(std::vector<std::string> args) {
  ProgramRun run;
  ChildProcess program(std::move(args));
  std::string line;
  while (program.ReadLine(&line, std::chrono::seconds(120))) {
    run.lines.push_back(line);
    run.times.push_back(Clock::now());
  }
  program.Wait(std::chrono::seconds(120));
  run.status = program.ExitCode();
  return run;
}

// The log as written: code page 936, like the literals it is compared with.
std::string ReadLog(const std::string& path) {
  return test_child::ReadWholeFile(path);
}

std::vector<std::string> Received(const ProgramRun& run) {
  std::vector<std::string> out;
  for (const auto& line : run.lines)
    if (line.rfind("recv ", 0) == 0) out.push_back(line.substr(5));
  return out;
}

// A host-sim script in a file of the test's own.
std::string WriteScript(const test_child::TempDir& dir, const std::string& text) {
  const std::string path = dir.path() + "/host-script.txt";
  test_child::WriteText(path, text);
  return path;
}

// The host closes its window once the program has sent its three registration records (the main
// frame, the room window, the room's details), however long the program took to get there.
const char kCloseAfterRegistration[] = "wait-recv 700\nwait-recv 700\nwait-recv 700\nclose\n";

// Each test runs Orvanta from a program folder of its own, its settings naming a web-sim and a
// channel-sim of its own: the room asks for the server list at start-up and quits without one.
class Process : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* pack : {"packalpha.dll", "packbeta.dll", "packgamma.dll", "packdelta.dll"})
      ASSERT_TRUE(fs::exists(kBin + pack)) << "the build lays out " << pack;
    ASSERT_TRUE(peers_.Up()) << "web-sim or channel-sim did not start";
  }
  std::string Orvanta() const { return folder_.path() + "Orvanta"; }
  // The program's log: its log folder holds this test's runs only, and names sort by time.
  std::string Log() const {
    std::string newest;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder_.path() + "log", error))
      if (newest.empty() || entry.path().string() > newest) newest = entry.path().string();
    return newest;
  }
  test_child::RoomPeers peers_;
  test_child::OrvantaFolder folder_{peers_};
  test_child::TempDir scratch_;
};

// With no host window the program writes why into its log and ends by itself, with status 0.
TEST_F(Process, WithoutAHostWindowOrvantaEndsAtOnceAfterWritingItsLog) {
  ProgramRun run = RunProgram({Orvanta(), "-hCopydata4", "-userid7"});
  EXPECT_EQ(run.status, 0);
  const std::string log = Log();
  EXPECT_TRUE(std::regex_search(
      log, std::regex(R"(/log/Orvanta_\[\d\d_\d\d_\d\d\]\d\d-\d\d-\d\d\.log(\.[0-9.]+)?$)")))
      << log;
  EXPECT_NE(ReadLog(log).find("主程序窗口4不存在，退出"), std::string::npos);
}

TEST_F(Process, UnderTheHostOrvantaRegistersAndLeavesWhenTheHostWindowGoes) {
  ProgramRun run = RunProgram({kBin + "host-sim", "--script", WriteScript(scratch_, kCloseAfterRegistration),
                               "--", Orvanta(), "-userid10001", "-mytoken5"});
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
  // The host window went first; the program followed by itself (exit 0), noticed by its host
  // watch, long before host-sim's 60 s stop.
  auto closed = std::find(run.lines.begin(), run.lines.end(), "closed");
  auto exited = std::find(run.lines.begin(), run.lines.end(), "exit 0");
  ASSERT_NE(closed, run.lines.end());
  ASSERT_NE(exited, run.lines.end());
  EXPECT_LT(closed, exited);
  EXPECT_LT(run.times[exited - run.lines.begin()] - run.times[closed - run.lines.begin()],
            std::chrono::seconds(30));
  const std::string log = ReadLog(Log());
  size_t at = 0;
  for (const char* step : {"启动：InitApp", "启动：OpenSkin", "启动：InitWindows", "启动完成", "退出"}) {
    at = log.find(step, at);
    EXPECT_NE(at, std::string::npos) << step;
  }
}

TEST_F(Process, TheHostsQuitRequestEndsOrvantaWhichSaysGoodbyeWithZero) {
  const std::string script = WriteScript(scratch_, "wait-recv 700\nsend 700 0100 05000000 00000000\n");
  ProgramRun run = RunProgram({kBin + "host-sim", "--script", script, "--", Orvanta(), "-userid10001"});
  EXPECT_EQ(run.status, 0);
  auto records = Received(run);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back(), "700 01000500000000000000");
}

// The process with this parent and name, or 0. Processes come and go while /proc is read: nothing
// here throws.
pid_t ChildNamed(pid_t parent, const std::string& name) {
  for (const auto& process : proc_stat::All())
    if (process.name == name && process.parent() == parent) return process.pid;
  return 0;
}

// The token is overwritten in the program's own argument memory once the command line is read, so
// /proc/<pid>/cmdline (and the stack a dump copies) no longer shows it.
TEST_F(Process, TheTokenLeavesTheCommandLineOnceItIsRead) {
  ChildProcess hostSim({kBin + "host-sim", "--script", WriteScript(scratch_, kCloseAfterRegistration), "--",
                        Orvanta(), "-userid10001", "-mytoken987654321"});
  ASSERT_TRUE(hostSim.Started());
  // Samples of the program's command line while it runs, the last one taken just before it ended.
  std::vector<std::string> samples;
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    pid_t program = 0;
    while (!done) {
      if (!program) program = ChildNamed(hostSim.pid(), "Orvanta");
      if (program) {
        const std::string text = test_child::ReadWholeFile("/proc/" + std::to_string(program) + "/cmdline");
        if (!text.empty()) samples.push_back(text);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  bool registered = false;
  std::string line;
  while (hostSim.ReadLine(&line, std::chrono::seconds(120)))
    if (line.rfind("recv 700 02", 0) == 0) registered = true;
  hostSim.Wait(std::chrono::seconds(120));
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
  ChildProcess hostSim({kBin + "host-sim", "--timing", "--script",
                        WriteScript(scratch_, kCloseAfterRegistration), "--", Orvanta(), "-userid10001"});
  ASSERT_TRUE(hostSim.Started());
  // host-sim reads the program's map while the program waits in its send of the record.
  std::string line, maps;
  while (hostSim.ReadLine(&line, std::chrono::seconds(120)))
    if (line.rfind("timing-libraries 2 ", 0) == 0) maps = line;
  hostSim.Wait(std::chrono::seconds(120));
  ASSERT_NE(maps.find("libX11"), std::string::npos) << "no map of the program at its registration";
  for (const char* library : {"libavformat", "libavcodec", "libswscale", "libSDL2", "libcurl"})
    EXPECT_EQ(maps.find(library), std::string::npos) << library;
}

}  // namespace
