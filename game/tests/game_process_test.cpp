// Game as the host starts it: host-sim --game runs the real program under the test's X server and
// plays the server; the transcript and Game's log are checked.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/proc_stat.h"
#include "testing/test_files.h"

// clang-format off
// After gtest: Xlib defines None, Bool and Status as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Each test program gets its own runtime folder, so names held by one run never meet another's;
// the scripts host-sim plays go there too, and the folder goes with the program.
const test_child::TempDir& ProgramTemp() {
  static const test_child::TempDir folder("game-runtime");
  return folder;
}
const bool kPrivateRuntime = [] {
  setenv("ORVANTA_RUNTIME_DIR", ProgramTemp().path().c_str(), 1);
  return true;
}();

std::string ProgramDir() {
  const char* dir = getenv("ORVANTA_PROGRAM_DIR");
  return dir ? std::string(dir) + "/" : "./";
}

struct Line {
  double seconds;
  std::string text;
};

// The innermost kernel frames of a process, where it may read them (the kernel's own work, such as
// a slow reap, shows no wait channel).
std::string KernelFrames(const std::string& procDir) {
  std::istringstream stack(test_child::ReadWholeFile(procDir + "/stack"));
  std::string frames, address, function;
  for (int i = 0; i < 4 && stack >> address >> function; ++i) frames += (i ? " < " : "; kernel: ") + function;
  return frames;
}

// The processes of group `group`: pid, name, state and what the kernel has them wait in.
std::string GroupStates(pid_t group) {
  std::string states;
  for (const auto& process : proc_stat::All()) {
    if (process.group() != group) continue;
    const std::string dir = "/proc/" + std::to_string(process.pid);
    states += "\n  " + std::to_string(process.pid) + " (" + process.name + ") " + process.state() + " in " +
              test_child::ReadWholeFile(dir + "/wchan") + KernelFrames(dir);
  }
  return states.empty() ? " none" : states;
}

// Runs a command, handing each line of its output to `onLine` as it comes. Its ceilings end well
// inside the test's time-out, so a run that stops answering says where its processes wait.
std::vector<Line> RunCommand(const std::string& command,
                             const std::function<void(const std::string&)>& onLine = {}) {
  std::vector<Line> lines;
  const auto start = Clock::now();
  test_child::ChildProcess shell({"/bin/sh", "-c", command});
  std::string text;
  while (shell.ReadLine(&text, std::chrono::seconds(150))) {
    while (!text.empty() && text.back() == '\r') text.pop_back();
    lines.push_back({std::chrono::duration<double>(Clock::now() - start).count(), text});
    if (onLine) onLine(text);
  }
  // Read before the wait, which kills what is left.
  const std::string states = GroupStates(shell.pid());
  if (shell.Wait(std::chrono::seconds(60)) < 0)
    ADD_FAILURE() << "\"" << command
                  << "\" did not end; its last line: " << (lines.empty() ? "none" : lines.back().text)
                  << "; its processes:" << states;
  return lines;
}

std::string WriteScript(const std::string& text) {
  static int count = 0;
  const std::string path = ProgramTemp().path() + "/script-" + std::to_string(++count);
  test_child::WriteText(path, text);
  return path;
}

// Game's log files and their sizes. Two runs in one second share a file, so what a run wrote is
// what its files grew by.
std::map<std::string, uintmax_t> LogFiles() {
  std::map<std::string, uintmax_t> files;
  std::error_code error;
  for (auto& entry : fs::directory_iterator(ProgramDir() + "log", error))
    if (entry.path().filename().string().rfind("Game_", 0) == 0)
      files[entry.path().string()] = fs::file_size(entry.path(), error);
  return files;
}

// What Game logged since `before`, in the log's code page (936, like this file's narrow literals).
std::string NewLog(const std::map<std::string, uintmax_t>& before) {
  std::string text;
  for (const auto& [file, size] : LogFiles()) {
    auto it = before.find(file);
    const uintmax_t from = it == before.end() ? 0 : it->second;
    if (size <= from) continue;
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    text.append(std::istreambuf_iterator<char>(in), {});
  }
  return text;
}

std::vector<std::string> Received(const std::vector<Line>& lines) {
  std::vector<std::string> out;
  for (auto& l : lines)
    if (l.text.rfind("recv 400 ", 0) == 0) out.push_back(l.text.substr(9));
  return out;
}

std::string HostSim(const std::string& options, const std::string& program) {
  return ProgramDir() + "host-sim --game " + options + " -- " + program;
}

bool HaveDisplay() {
  return getenv("DISPLAY") != nullptr;
}

std::string Shell(const std::string& command) {
  std::string out, line;
  test_child::ChildProcess shell({"/bin/sh", "-c", command});
  while (shell.ReadLine(&line, std::chrono::seconds(60))) out += line + "\n";
  shell.Wait(std::chrono::seconds(60));
  return out;
}

// Clicks at a point of the race window (client coordinates) the way a user does.
void ClickInGame(int x, int y) {
  // The host stand-in's window is never shown, so the only visible "Pemba" window is Game's.
  const std::string window = Shell("timeout 10 xdotool search --sync --onlyvisible --name Pemba | head -1");
  const std::string geometry = Shell("xdotool getwindowgeometry --shell " + window);
  int left = 0, top = 0;
  sscanf(geometry.c_str() + geometry.find("X="), "X=%d", &left);
  sscanf(geometry.c_str() + geometry.find("Y="), "Y=%d", &top);
  const std::string at = std::to_string(left + x) + " " + std::to_string(top + y);
  Shell("xdotool mousemove " + at + " sleep 0.2 mousemove_relative 1 1 sleep 0.2 click 1");
}

const std::string kHelloPrefix = "0001";
const std::string kZero32 = std::string(32, '0');

TEST(GameProcess, GreetsBetsWithChipsAndRunsTheRace) {
  if (!HaveDisplay() || Shell("command -v xdotool").empty()) GTEST_SKIP() << "needs a display and xdotool";
  const auto before = LogFiles();
  const std::string script = WriteScript(
      "user 10001\n"
      "state 102 40\n"
      "countdown 40 0\n"
      "wait-packet 2443\n"
      "sleep 500\n"
      "track 1\n"
      "state 103 22\n"
      "sleep 12000\n"
      "state 104 10\n"
      "result\n"
      "sleep 10000\n"
      "state 105 8\n"
      "sleep 2000\n"
      "close\n");
  bool clicked = false;
  int betting = 0;
  const auto lines =
      RunCommand(HostSim("--rate 2 --timeout 60 --script " + script, "Game 0"), [&](const std::string& l) {
        // Betting is open once Game asks for the countdown with 165: pick chip 0.1, click car 4.
        if (l == "recv 400 242b000000000000000000000000a5000000" && ++betting == 1 && !clicked) {
          clicked = true;
          ClickInGame(34, 349);
          ClickInGame(20 + 160, 75 + 20 + 110 + 50);
        }
      });
  const auto recv = Received(lines);
  ASSERT_GE(recv.size(), 5u);
  EXPECT_EQ(recv[0], "242d" + kZero32);
  EXPECT_EQ(recv[1], "2463000000000000000000000000a5000000");
  EXPECT_EQ(recv[2], "242b" + kZero32);
  EXPECT_EQ(recv[3], "2429" + kZero32);
  EXPECT_EQ(recv[4].substr(0, 12), "000100000000");
  EXPECT_NE(recv[4].substr(12), "00000000");
  auto at = [&](const std::string& packet) {
    return std::find(recv.begin(), recv.end(), packet) - recv.begin();
  };
  const auto start = at("242d000000000000000000000000a5000000");
  EXPECT_EQ(recv.at(start + 1), "242b000000000000000000000000a5000000");
  const auto bet = at("2443" + kZero32 + "0400000a0000000300");
  ASSERT_LT(bet, static_cast<long>(recv.size()));
  EXPECT_EQ(recv.at(bet + 1), "242d" + kZero32);
  EXPECT_LT(at("2434000000000000000000000000a500000000"), static_cast<long>(recv.size()));
  const std::string log = NewLog(before);
  EXPECT_NE(log.find("窗口状态 2 -> 3"), std::string::npos) << log;
  EXPECT_NE(log.find("窗口状态 5 -> 6"), std::string::npos) << log;
  EXPECT_NE(log.find("窗口状态 6 -> 7"), std::string::npos) << log;
  EXPECT_EQ(lines.back().text, "exit 0");
}

// The desktop groups Game's windows by Game's own names, not by Orvanta's or a window class's.
TEST(GameProcess, TheDesktopKnowsGameByItsOwnNames) {
  if (!HaveDisplay() || Shell("command -v xdotool").empty()) GTEST_SKIP() << "needs a display and xdotool";
  const std::string script = WriteScript("state 0 30\nsleep 60000\nclose\n");
  test_child::ChildProcess host({"/bin/sh", "-c", HostSim("--timeout 90 --script " + script, "Game 0")});
  std::string window = Shell("timeout 60 xdotool search --sync --onlyvisible --name Pemba | head -1");
  while (!window.empty() && window.back() == '\n') window.pop_back();
  ASSERT_FALSE(window.empty()) << "Game's window did not show";
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(dpy, std::stoul(window), &hint));
  EXPECT_STREQ(hint.res_name, "game");
  EXPECT_STREQ(hint.res_class, "Game");
  XFree(hint.res_name);
  XFree(hint.res_class);
  XCloseDisplay(dpy);
}

TEST(GameProcess, SilentServerEndsTheGameAfterFiftyReasks) {
  const auto before = LogFiles();
  const std::string script = WriteScript("silence\nstate 0 0\n");
  const auto lines = RunCommand(HostSim("--rate 50 --timeout 60 --script " + script, "Game 0"));
  const auto recv = Received(lines);
  const std::string reask = "2435000000000000000000000000a500000001";
  EXPECT_EQ(std::count(recv.begin(), recv.end(), reask), 50);
  ASSERT_GE(recv.size(), 2u);
  EXPECT_EQ(recv[recv.size() - 2], "2435000000000000000000000000a500000000");
  EXPECT_EQ(recv.back(), "00010000000000000000");
  EXPECT_EQ(lines.back().text, "exit 0");
  const std::string log = NewLog(before);
  size_t from = 0;
  for (int count = 1; count <= 50; ++count) {
    const size_t found = log.find("服务器响应超时 count:" + std::to_string(count) + "\n", from);
    ASSERT_NE(found, std::string::npos) << count;
    from = found;
  }
  EXPECT_NE(log.find("请求超时，服务器长时间未响应，程序自动退出。", from), std::string::npos);
  EXPECT_EQ(log.find("count:51"), std::string::npos);
}

// Game's watchdog ends it once the host window is gone (its one-second tick is stepped in the
// link's own test); host-sim's time-out would end it with 137 instead.
TEST(GameProcess, EndsByItselfOnceTheHostWindowGoes) {
  const auto before = LogFiles();
  const std::string script = WriteScript("state 0 30\nsleep 1500\nclose\n");
  const auto lines = RunCommand(HostSim("--timeout 60 --script " + script, "Game 0"));
  const auto closed =
      std::find_if(lines.begin(), lines.end(), [](const Line& l) { return l.text == "closed"; });
  ASSERT_NE(closed, lines.end());
  EXPECT_EQ(lines.back().text, "exit 0");
  EXPECT_NE(closed, lines.end() - 1);
  EXPECT_NE(NewLog(before).find("客户端窗口不存在，程序退出"), std::string::npos);
}

TEST(GameProcess, PopOnceStopsAnotherHostsGame) {
  const auto before = LogFiles();
  const std::string first = WriteScript("poponce 1\nsleep 4000\nclose\n");
  std::vector<Line> second;
  RunCommand(HostSim("--timeout 20 --script " + first, "Game 0"), [&](const std::string& l) {
    if (l.rfind("send 300 0002", 0) == 0 && second.empty())
      second = RunCommand(HostSim("--timeout 10", "Game 0 1"));
  });
  ASSERT_FALSE(second.empty());
  EXPECT_TRUE(Received(second).empty());
  EXPECT_EQ(second.back().text, "exit 0");
  EXPECT_NE(NewLog(before).find("Pop Once!"), std::string::npos);
}

// Handles are unique across the session's processes, so a small number may well be some other
// test program's window; this one lies in a block no process ever reserves.
TEST(GameProcess, AnOwnerThatIsNoWindowEndsStartUpWithAFailure) {
  const auto before = LogFiles();
  const auto lines = RunCommand(HostSim("--timeout 20", "Game 4000000000"));
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(Received(lines).empty());
  EXPECT_EQ(lines.back().text, "exit 1");
  EXPECT_NE(NewLog(before).find("赛车窗口创建失败，程序退出"), std::string::npos);
}

TEST(GameProcess, HostSimTimeoutStopsAProgramThatOutlivesItsWindow) {
  // sleep takes the host window's handle for a number of seconds and ignores the window's end.
  const std::string script = WriteScript("close\n");
  const auto lines =
      RunCommand(ProgramDir() + "host-sim --game --timeout 2 --script " + script + " -- /bin/sleep");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().text, "exit 137");
  // Stopped at host-sim's time-out, not at the end of the sleep (as many seconds as the handle).
  EXPECT_GE(lines.back().seconds, 2.0);
  EXPECT_LT(lines.back().seconds, 60.0);
}

TEST(GameProcess, BadCommandLinesEndQuietly) {
  const std::string game = ProgramDir() + "Game";
  const auto before = LogFiles();
  for (const std::string args : {"", "abc 0", "0 0", "4294967296 0", "12x 0", "123456"}) {
    const auto lines = RunCommand("cd " + ProgramDir() + " && " + game + " " + args + "; echo exit $?");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text, "exit 0") << args;
  }
  EXPECT_NE(NewLog(before).find("参数错误，启动失败!"), std::string::npos);
}

}  // namespace
