// host-sim: stands in for the host chat client. It owns a window, starts a program from that
// program's folder with the host's command line, prints every record it receives and sends records
// from a script. With --game it plays the game server for Game too.
//
//   host-sim [--script FILE] [--close-after SECONDS] [--timeout SECONDS] [--timing] -- PROGRAM [OPTIONS...]
//   host-sim --game [--rate N] [--script FILE] [...] -- Game OWNER [POPONCE]
//
// Output: one line per record received, "recv <dwData> <hex>" (and with --game one per packet
// sent, "send 300 <hex>"). A head-picture question of Orvanta (kind 4) is answered with the user's
// default head (kind 5). Script lines:
//   send <dwData> <hex>   send a record to the program's window (learned from its registration)
//   sleep <ms>            wait
//   wait-recv <dwData>    wait for the next record with that tag
//   close                 destroy the host window (the program is expected to notice and quit)
//   switches NAME:D ...   forward the server's activity switches to Orvanta (a 03 BB packet in a
//                         kind 8 record), e.g. "switches guard_list:1 double_button:1"
//   ping <ms> <seconds> <dwData> <hex>
//                         from now on, beside the rest of the script, send the record every <ms>
//                         for <seconds> and print "ping <sent at> <answer ms>" for each (the send
//                         time in CLOCK_MONOTONIC ms; "timeout" for an answer over 120 s, "failed"
//                         when the window is gone)
// and, with --game, the server's verbs (host-sim --help lists them).
// With --timing: "timing-pid <pid>" once the program runs, and for the first record of each kind
// "timing <ms> <cpu ms> <waiting ms> <kind>": the time since just before the program's exec, the CPU
// time it has used (to 10 ms) and the time its live threads waited for a CPU (runnable, not running),
// then "timing-libraries <kind> <name>...": the shared libraries it had mapped, read while it waits
// in that send.
// A program still running after --timeout seconds (60 by default) is stopped (SIGKILL). The program
// dies with host-sim (PR_SET_PDEATHSIG), so a test that kills host-sim leaves nothing behind.
// Exit status: the program's.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/gfx/gdi.h"
#include "platform/win/module.h"
#include "platform/win/timer_rate.h"
#include "platform/win/win32.h"
#include "platform/win/wstr.h"
#include "sim/hex_text.h"
#include "sim/host/game_server.h"
#include "testing/process_times.h"

extern char** environ;

namespace {

constexpr UINT_PTR kStepTimer = 1;
constexpr UINT_PTR kCloseTimer = 2;
constexpr UINT_PTR kPingTimer = 3;
constexpr DWORD kPingTimeoutMs = 120000;  // long enough to time a frozen window
constexpr UINT kSendQueued = WM_APP + 1;
constexpr uint32_t kOrvantaTag = 700;
constexpr uint32_t kGameOutTag = 400;
constexpr uint32_t kGameInTag = 300;
constexpr DWORD kSendTimeoutMs = 5000;
constexpr DWORD kWaitForTargetMs = 5000;

struct Step {
  std::string verb;
  uint32_t tag = 0;
  std::vector<uint8_t> bytes;
  DWORD ms = 0;
  std::vector<long> args;
  std::string text;
};

struct Options {
  bool game = false;
  int rate = 1;
  bool timing = false;
};

double MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

DWORD Scaled(const Options& options, long ms) {
  const long scaled = ms / options.rate;
  return static_cast<DWORD>(scaled < 1 ? 1 : scaled);
}

// A race cycle as primitive steps: prepare, betting with its countdown (and a restored bet), the
// track, the race, the result mid-race, the winners and the end.
void ExpandCycles(const Options& options, long count, long betting, long race, long restoreCar,
                  long restoreStake, std::deque<Step>* steps) {
  auto add = [&](std::string verb, std::vector<long> args) {
    Step s;
    s.verb = std::move(verb);
    s.args = std::move(args);
    steps->push_back(std::move(s));
  };
  auto sleep = [&](long ms) {
    Step s;
    s.verb = "sleep";
    s.ms = Scaled(options, ms);
    steps->push_back(std::move(s));
  };
  for (long cycle = 1; cycle <= count; ++cycle) {
    add("state", {101, 3});
    sleep(2000);
    // A restored bet comes just before betting opens, as for a game that starts again mid-race.
    if (cycle == 1 && restoreCar >= 0) {
      add("restore", {restoreCar, restoreStake});
      add("echo", {restoreCar, restoreStake});
    }
    add("state", {102, betting});
    add("countdown", {betting, 0});
    sleep((betting > 2 ? betting - 2 : 1) * 1000);
    add("track", {cycle});
    sleep(2000);
    add("state", {103, race});
    sleep((race > 10 ? race - 10 : race / 2) * 1000);
    add("state", {104, 12});
    add("result", {});
    add("ranks", {0});
    sleep(10000);
    add("state", {105, 8});
    sleep(5000);
  }
}

void PutU32(std::vector<uint8_t>* out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A forwarded host packet 03 BB with the key "actionType_keyvalue" (at 10) and the value text (at
// 78), in the kind 8 record that carries forwarded packets: u16 8, u32 0, u32 length, the packet.
std::vector<uint8_t> SwitchRecord(const std::string& value) {
  static const char kKey[] = "actionType_keyvalue";
  std::vector<uint8_t> packet(78 + value.size() + 1, 0);
  packet[0] = 0x03;
  packet[1] = 0xBB;
  memcpy(packet.data() + 10, kKey, sizeof kKey - 1);
  memcpy(packet.data() + 78, value.data(), value.size());
  std::vector<uint8_t> record(10, 0);
  record[0] = 8;
  PutU32(&record, 6, static_cast<uint32_t>(packet.size()));
  record.insert(record.end(), packet.begin(), packet.end());
  return record;
}

bool LoadScript(const std::string& path, const Options& options, std::deque<Step>* steps) {
  std::ifstream in(path);
  if (!in) {
    fprintf(stderr, "host-sim: cannot read script %s\n", path.c_str());
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::istringstream words(line);
    Step step;
    if (!(words >> step.verb) || step.verb[0] == '#') continue;
    bool ok = true;
    auto numbers = [&](size_t least, size_t most) {
      long v;
      while (words >> v) step.args.push_back(v);
      return step.args.size() >= least && step.args.size() <= most;
    };
    if (step.verb == "activity-window" && !options.game) {
      // activity-window TITLE: a shown window of the host's own, handed to Orvanta as kind 11.
      std::getline(words, step.text);
      const size_t first = step.text.find_first_not_of(' ');
      step.text = first == std::string::npos ? "" : step.text.substr(first);
      ok = !step.text.empty();
    } else if (step.verb == "send") {
      std::string rest;
      ok = static_cast<bool>(words >> step.tag);
      std::getline(words, rest);
      const std::optional<std::string> bytes = sim::ParseHexBytes(rest);
      ok = ok && bytes.has_value();
      if (ok) step.bytes.assign(bytes->begin(), bytes->end());
    } else if (step.verb == "sleep") {
      long ms = 0;
      ok = static_cast<bool>(words >> ms) && ms >= 0;
      step.ms = options.game ? Scaled(options, ms) : static_cast<DWORD>(ms);
    } else if (step.verb == "wait-recv") {
      ok = static_cast<bool>(words >> step.tag);
    } else if (step.verb == "ping") {
      long ms = 0, seconds = 0;
      std::string rest;
      ok = static_cast<bool>(words >> ms >> seconds >> step.tag) && ms > 0 && seconds > 0;
      std::getline(words, rest);
      const std::optional<std::string> bytes = sim::ParseHexBytes(rest);
      ok = ok && bytes.has_value() && !bytes->empty();
      if (ok) {
        step.ms = static_cast<DWORD>(ms);
        step.args = {seconds};
        step.bytes.assign(bytes->begin(), bytes->end());
      }
    } else if (step.verb == "close") {
    } else if (step.verb == "switches" && !options.game) {
      std::string item, value;
      while (words >> item) value += item + ' ';  // the program reads only items a blank follows
      ok = !value.empty();
      step.verb = "send";
      step.tag = kOrvantaTag;
      step.bytes = SwitchRecord(value);
    } else if (!options.game) {
      ok = false;
    } else if (step.verb == "wait-packet") {
      std::string rest;
      std::getline(words, rest);
      const std::optional<std::string> bytes = sim::ParseHexBytes(rest);
      ok = bytes.has_value() && !bytes->empty();
      if (ok) step.bytes.assign(bytes->begin(), bytes->end());
    } else if (step.verb == "serve" || step.verb == "silence" || step.verb == "stats" ||
               step.verb == "result") {
      ok = numbers(0, 0);
    } else if (step.verb == "state") {
      ok = numbers(1, 2) && step.args[0] >= 0 && step.args[0] <= 0xFFFF;
      if (ok && step.args.size() == 1) step.args.push_back(30);
    } else if (step.verb == "countdown" || step.verb == "restore" || step.verb == "echo" ||
               step.verb == "tickets") {
      ok = numbers(2, 2);
    } else if (step.verb == "track") {
      ok = numbers(0, 1);
      if (ok && step.args.empty()) step.args.push_back(1);
    } else if (step.verb == "ranks" || step.verb == "cold" || step.verb == "user" || step.verb == "poponce" ||
               step.verb == "answer") {
      ok = numbers(1, 1) && (step.verb != "answer" || (step.args[0] >= 0 && step.args[0] <= 255));
    } else if (step.verb == "cycles") {
      long count = 0, betting = 10, race = 22, car = -1, stake = 0;
      ok = static_cast<bool>(words >> count) && count > 0;
      std::string key;
      while (ok && words >> key) {
        if (key == "betting")
          ok = static_cast<bool>(words >> betting) && betting > 0;
        else if (key == "race")
          ok = static_cast<bool>(words >> race) && race > 0;
        else if (key == "restore")
          ok = static_cast<bool>(words >> car >> stake) && car >= 0 && car < 6;
        else
          ok = false;
      }
      if (ok) {
        ExpandCycles(options, count, betting, race, car, stake, steps);
        continue;
      }
    } else {
      ok = false;
    }
    if (!ok) {
      fprintf(stderr, "host-sim: %s:%d: cannot read \"%s\"\n", path.c_str(), number, line.c_str());
      return false;
    }
    steps->push_back(std::move(step));
  }
  return true;
}

std::string Hex(const uint8_t* bytes, size_t n) {
  std::string out;
  char two[3];
  for (size_t i = 0; i < n; ++i) {
    snprintf(two, sizeof two, "%02x", bytes[i]);
    out += two;
  }
  return out;
}

// The shared libraries mapped into a process, " name" each, in the order of its map.
std::string MappedLibraries(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> seen;
  std::string names, line;
  while (std::getline(maps, line)) {
    const size_t slash = line.rfind('/');
    if (slash == std::string::npos || line.find(".so", slash) == std::string::npos) continue;
    const std::string name = line.substr(slash + 1);
    if (seen.insert(name).second) names += " " + name;
  }
  return names;
}

void OnTimeout(HWND, UINT, UINT_PTR, DWORD);

class HostSim {
 public:
  static HostSim* instance;

  bool Start(std::deque<Step> steps, int closeAfter, int timeout, const Options& options,
             std::vector<std::string> program) {
    steps_ = std::move(steps);
    options_ = options;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &HostSim::Proc;
    wc.lpszClassName = u"PembaHostSim";
    RegisterClassExW(&wc);
    hwnd_ = CreateWindowExW(0, u"PembaHostSim", u"Pemba", WS_POPUP, 100, 100, 800, 600, nullptr, nullptr,
                            nullptr, nullptr);
    if (!hwnd_) {
      fprintf(stderr, "host-sim: cannot create the host window\n");
      return false;
    }
    if (!Launch(program)) return false;
    if (closeAfter >= 0) SetTimer(hwnd_, kCloseTimer, static_cast<UINT>(closeAfter * 1000), nullptr);
    // A thread timer: it outlives the host window, so a program that ignores the window's end
    // is still stopped.
    SetTimer(nullptr, 0, static_cast<UINT>(timeout * 1000), &OnTimeout);
    PostMessageW(hwnd_, WM_TIMER, kStepTimer, 0);
    return true;
  }

  int Run() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
      if (msg.hwnd == nullptr && msg.message == kSendQueued) {
        SendQueued();
        continue;
      }
      DispatchMessageW(&msg);
    }
    return exitStatus_;
  }

  void Timeout() {
    if (child_ <= 0 || childFd_ < 0) return;
    fprintf(stderr, "host-sim: the program is still running; stopping it\n");
    kill(child_, SIGKILL);
  }

 private:
  static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
      case WM_COPYDATA:
        return instance->OnCopyData(reinterpret_cast<HWND>(wParam),
                                    reinterpret_cast<COPYDATASTRUCT*>(lParam));
      case WM_TIMER: instance->OnTimer(wParam); return 0;
      default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
  }

  bool Launch(std::vector<std::string> program) {
    std::string path = program[0];
    if (path.find('/') == std::string::npos) {
      path = platform::ProgramDir() + path;
    } else if (path[0] != '/') {
      // The program starts in its own folder: a path relative to ours must not be read from there.
      char here[4096];
      if (getcwd(here, sizeof here)) path = std::string(here) + "/" + path;
    }
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    std::vector<std::string> args{path};
    if (options_.game)
      args.push_back(std::to_string(HandleToU32(hwnd_)));
    else
      args.push_back("-hCopydata" + std::to_string(HandleToU32(hwnd_)));
    args.insert(args.end(), program.begin() + 1, program.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The program's timers follow the rate; its environment is ours otherwise.
    std::vector<std::string> env;
    const std::string rateName = std::string(platform::kTimerRateVariable) + "=";
    for (char** e = environ; *e; ++e)
      if (strncmp(*e, rateName.c_str(), rateName.size()) != 0) env.push_back(*e);
    if (options_.rate > 1) env.push_back(rateName + std::to_string(options_.rate));
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t parent = getpid();
    const std::string cannotStart = "host-sim: cannot start " + path + "\n";
    spawnedMs_ = MonotonicMs();
    // Between fork and exec only async-signal-safe calls.
    child_ = fork();
    if (child_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent || chdir(folder.c_str()) != 0) _exit(127);
      execve(path.c_str(), argv.data(), envp.data());
      (void)!write(2, cannotStart.data(), cannotStart.size());
      _exit(127);
    }
    if (child_ < 0) {
      fprintf(stderr, "host-sim: cannot start %s: %s\n", path.c_str(), strerror(errno));
      return false;
    }
    childFd_ = static_cast<int>(syscall(SYS_pidfd_open, child_, 0));
    if (childFd_ < 0) {
      fprintf(stderr, "host-sim: cannot watch the program: %s\n", strerror(errno));
      return false;
    }
    if (options_.timing) printf("timing-pid %d\n", static_cast<int>(child_));
    platform::AddMessageLoopSource(childFd_, [this] { OnChildExit(); });
    return true;
  }

  void OnChildExit() {
    // The end is read from the zombie and told at once; the reap comes after. On a busy machine
    // the kernel can take many seconds to reap a process (it clears the process's /proc entries),
    // which is not the program's time.
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != child_)
      return;
    platform::RemoveMessageLoopSource(childFd_);
    close(childFd_);
    childFd_ = -1;
    exitStatus_ = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
    printf("exit %d\n", exitStatus_);
    fflush(stdout);
    waitpid(child_, nullptr, 0);
    PostQuitMessage(exitStatus_);
  }

  LRESULT OnCopyData(HWND sender, const COPYDATASTRUCT* cds) {
    if (!cds) return FALSE;
    const auto* bytes = static_cast<const uint8_t*>(cds->lpData);
    if (options_.timing && cds->cbData >= 2 && timedKinds_.insert(bytes[0] | bytes[1] << 8).second) {
      const double ms = MonotonicMs() - spawnedMs_;
      double running = 0, waiting = 0;
      process_times::ThreadTimesMs(child_, &running, &waiting);
      printf("timing %.1f %.1f %.1f %u\n", ms, running, waiting,
             static_cast<unsigned>(bytes[0] | bytes[1] << 8));
      // Read while the program waits in this send: what it has loaded by this record.
      printf("timing-libraries %u%s\n", static_cast<unsigned>(bytes[0] | bytes[1] << 8),
             MappedLibraries(child_).c_str());
    }
    printf("recv %u %s\n", static_cast<unsigned>(cds->dwData), Hex(bytes, cds->cbData).c_str());
    fflush(stdout);
    // Where the program wants to be sent to: the main frame of a registration record (kind 2), the
    // race window of a game's hello, or the window a game's packet came from.
    if (cds->dwData == kOrvantaTag && cds->cbData >= 6 && bytes[0] == 2 && bytes[1] == 0) {
      uint32_t frame;
      memcpy(&frame, bytes + 2, 4);
      target_ = U32ToHandle(frame);
    } else if (cds->dwData == kGameOutTag && cds->cbData >= 10 && bytes[0] == 0 && bytes[1] == 1) {
      uint32_t window;
      memcpy(&window, bytes + 6, 4);
      if (window) {
        target_ = U32ToHandle(window);
        if (!queued_.empty()) PostThreadMessageW(GetCurrentThreadId(), kSendQueued, 0, 0);
      }
    } else if (cds->dwData == kGameOutTag && sender && !options_.game) {
      target_ = sender;
    }
    if (options_.game && cds->dwData == kGameOutTag) {
      const sim::Packet packet(bytes, bytes + cds->cbData);
      // Replies go out after this send has returned, never inside it.
      for (auto& reply : server_.Reply(packet)) Queue(std::move(reply));
      if (waitingPacket_ && packet.size() >= waitingPacket_->size() &&
          std::equal(waitingPacket_->begin(), waitingPacket_->end(), packet.begin())) {
        waitingPacket_.reset();
        PostMessageW(hwnd_, WM_TIMER, kStepTimer, 0);
      }
    }
    // A head-picture question (kind 4) is answered with the user's default head (kind 5: user,
    // custom 0, picture user % 68 + 1, no path), after this send has returned.
    if (!options_.game && cds->dwData == kOrvantaTag && cds->cbData == 6 && bytes[0] == 4 && bytes[1] == 0) {
      uint32_t user;
      memcpy(&user, bytes + 2, 4);
      std::vector<uint8_t> answer(15, 0);
      answer[0] = 5;
      PutU32(&answer, 2, user);
      PutU32(&answer, 10, user % 68 + 1);
      headAnswers_.push_back(std::move(answer));
      PostThreadMessageW(GetCurrentThreadId(), kSendQueued, 0, 0);
    }
    if (waitingFor_ && *waitingFor_ == cds->dwData) {
      waitingFor_.reset();
      PostMessageW(hwnd_, WM_TIMER, kStepTimer, 0);
    }
    return TRUE;
  }

  void Queue(sim::Packet packet) {
    queued_.push_back(std::move(packet));
    PostThreadMessageW(GetCurrentThreadId(), kSendQueued, 0, 0);
  }

  void SendQueued() {
    while (!headAnswers_.empty() && target_) {
      const std::vector<uint8_t> answer = std::move(headAnswers_.front());
      headAnswers_.pop_front();
      SendToProgram(kOrvantaTag, answer);
    }
    // Replies to requests made before the hello wait until the race window is known.
    while (!queued_.empty() && target_) {
      sim::Packet packet = std::move(queued_.front());
      queued_.pop_front();
      SendToProgram(kGameInTag, packet);
    }
  }

  bool SendToProgram(uint32_t tag, const std::vector<uint8_t>& bytes) {
    if (!target_ || !hwnd_) return false;
    if (options_.game) {
      printf("send %u %s\n", static_cast<unsigned>(tag), Hex(bytes.data(), bytes.size()).c_str());
      fflush(stdout);
    }
    std::vector<uint8_t> copy = bytes;
    COPYDATASTRUCT cds{tag, static_cast<DWORD>(copy.size()), copy.data()};
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(target_, WM_COPYDATA, reinterpret_cast<WPARAM>(hwnd_),
                             reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, kSendTimeoutMs, &result)) {
      fprintf(stderr, "host-sim: send to %u failed\n", HandleToU32(target_));
      return false;
    }
    return true;
  }

  void OnTimer(UINT_PTR id) {
    if (id == kCloseTimer) {
      KillTimer(hwnd_, kCloseTimer);
      CloseHostWindow();
    } else if (id == kStepTimer) {
      KillTimer(hwnd_, kStepTimer);
      RunSteps();
    } else if (id == kPingTimer) {
      Ping();
    }
  }

  // One timed send of the ping record; the timer stops once its time is up or the window goes.
  void Ping() {
    if (!hwnd_ || !target_ || MonotonicMs() >= pingUntilMs_) {
      if (hwnd_) KillTimer(hwnd_, kPingTimer);
      return;
    }
    std::vector<uint8_t> copy = ping_.bytes;
    COPYDATASTRUCT cds{ping_.tag, static_cast<DWORD>(copy.size()), copy.data()};
    DWORD_PTR result = 0;
    const double sent = MonotonicMs();
    if (!SendMessageTimeoutW(target_, WM_COPYDATA, reinterpret_cast<WPARAM>(hwnd_),
                             reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, kPingTimeoutMs, &result)) {
      // A window that is gone fails at once; only a wait to the end is a timeout.
      const bool timedOut = MonotonicMs() - sent >= kPingTimeoutMs - 1;
      printf("ping %.0f %s\n", sent, timedOut ? "timeout" : "failed");
    } else {
      printf("ping %.0f %.1f\n", sent, MonotonicMs() - sent);
    }
    fflush(stdout);
  }

  void CloseHostWindow() {
    if (!hwnd_) return;
    // The window goes; the process stays until the program has ended.
    HWND gone = hwnd_;
    hwnd_ = nullptr;
    printf("closed\n");
    fflush(stdout);
    DestroyWindow(gone);
  }

  // A game step that makes a packet; nullopt for the steps that send nothing.
  std::optional<sim::Packet> GamePacket(const Step& step) {
    const auto& a = step.args;
    const std::string& v = step.verb;
    if (v == "state") return server_.State(static_cast<uint16_t>(a[0]), static_cast<uint32_t>(a[1]));
    if (v == "countdown") return server_.Countdown(static_cast<uint32_t>(a[0]), static_cast<uint32_t>(a[1]));
    if (v == "stats") return server_.CarStats();
    if (v == "track") return server_.Track(static_cast<uint32_t>(a[0]));
    if (v == "result") return server_.OwnResult();
    if (v == "ranks") return server_.RankList(static_cast<uint8_t>(a[0]));
    if (v == "cold") return server_.ColdCar(static_cast<uint16_t>(a[0]));
    if (v == "restore") return server_.BetRestore(static_cast<uint16_t>(a[0]), static_cast<uint32_t>(a[1]));
    if (v == "echo") return server_.BetEcho(static_cast<uint16_t>(a[0]), static_cast<uint32_t>(a[1]));
    if (v == "user") {
      server_.SetUserId(static_cast<uint32_t>(a[0]));
      return server_.UserInfo(static_cast<uint32_t>(a[0]));
    }
    if (v == "tickets") return server_.TicketCount(static_cast<uint16_t>(a[0]), static_cast<uint32_t>(a[1]));
    if (v == "poponce") return server_.PopOnce(static_cast<uint32_t>(a[0]));
    return std::nullopt;
  }

  void RunSteps() {
    while (!steps_.empty() && hwnd_) {
      Step& step = steps_.front();
      if (step.verb == "sleep") {
        SetTimer(hwnd_, kStepTimer, step.ms, nullptr);
        steps_.pop_front();
        return;
      }
      if (step.verb == "wait-recv") {
        waitingFor_ = step.tag;
        steps_.pop_front();
        return;
      }
      if (step.verb == "wait-packet") {
        waitingPacket_ = step.bytes;
        steps_.pop_front();
        return;
      }
      if (step.verb == "ping" && target_) {
        ping_ = step;
        pingUntilMs_ = MonotonicMs() + static_cast<double>(step.args[0]) * 1000;
        SetTimer(hwnd_, kPingTimer, step.ms, nullptr);
        steps_.pop_front();
        continue;
      }
      if (step.verb == "close") {
        steps_.pop_front();
        CloseHostWindow();
        return;
      }
      if (step.verb == "serve" || step.verb == "silence") {
        server_.SetSilent(step.verb == "silence");
        steps_.pop_front();
        continue;
      }
      if (step.verb == "answer") {
        server_.QueueAnswer(static_cast<int>(step.args[0]));
        steps_.pop_front();
        continue;
      }
      // The rest send to the program's window, once it is known.
      if (!target_) {
        if (waitedMs_ >= kWaitForTargetMs) {
          fprintf(stderr, "host-sim: the program never registered a window; record not sent\n");
          waitedMs_ = 0;
          steps_.pop_front();
          continue;
        }
        waitedMs_ += 50;
        SetTimer(hwnd_, kStepTimer, 50, nullptr);
        return;
      }
      if (step.verb == "activity-window") {
        OpenActivityWindow(step.text);
      } else if (step.verb == "send") {
        SendToProgram(step.tag, step.bytes);
      } else if (auto packet = GamePacket(step)) {
        SendToProgram(kGameInTag, *packet);
      }
      steps_.pop_front();
    }
  }

  // The host's activity page: a window of this process, shown, whose handle goes to Orvanta (kind 11).
  void OpenActivityWindow(const std::string& title) {
    static bool shown = [] {
      platform::display::Start();
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = &HostSim::ActivityProc;
      wc.lpszClassName = u"PembaActivity";
      return RegisterClassExW(&wc) != 0;
    }();
    (void)shown;
    const std::u16string wide = platform::Utf8ToUtf16(title);
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, u"PembaActivity", wide.c_str(), WS_POPUP, 0, 0, 220, 110,
                                  nullptr, nullptr, nullptr, nullptr);
    if (!window) {
      fprintf(stderr, "host-sim: cannot create the activity window\n");
      return;
    }
    ShowWindow(window, SW_SHOWNOACTIVATE);
    activityWindows_.push_back(window);
    printf("activity-window %u\n", HandleToU32(window));
    fflush(stdout);
    std::vector<uint8_t> record{11, 0};
    const uint32_t handle = HandleToU32(window);
    for (int i = 0; i < 4; ++i) record.push_back(static_cast<uint8_t>(handle >> (8 * i)));
    SendToProgram(kOrvantaTag, record);
  }

  static LRESULT ActivityProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_PAINT) return DefWindowProcW(hwnd, msg, wParam, lParam);
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(hwnd, &paint);
    RECT client{};
    GetClientRect(hwnd, &client);
    HBRUSH brush = CreateSolidBrush(RGB(58, 40, 92));
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    WCHAR title[128] = {};
    const int n = GetWindowTextW(hwnd, title, 128);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 208, 53));
    TextOutW(dc, 10, 10, title, n);
    EndPaint(hwnd, &paint);
    return 0;
  }

  std::vector<HWND> activityWindows_;
  HWND hwnd_ = nullptr;
  HWND target_ = nullptr;
  pid_t child_ = -1;
  int childFd_ = -1;
  double spawnedMs_ = 0;
  std::set<unsigned> timedKinds_;
  int exitStatus_ = 0;
  Options options_;
  std::deque<Step> steps_;
  std::optional<uint32_t> waitingFor_;
  Step ping_;
  double pingUntilMs_ = 0;
  std::optional<std::vector<uint8_t>> waitingPacket_;
  DWORD waitedMs_ = 0;
  sim::GameServer server_;
  std::deque<sim::Packet> queued_;
  std::deque<std::vector<uint8_t>> headAnswers_;
};

HostSim* HostSim::instance = nullptr;

void OnTimeout(HWND, UINT, UINT_PTR, DWORD) {
  HostSim::instance->Timeout();
}

int Usage(bool help) {
  FILE* out = help ? stdout : stderr;
  fprintf(out,
          "usage: host-sim [--script FILE] [--close-after SECONDS] [--timeout SECONDS] [--timing] -- PROGRAM "
          "[OPTIONS...]\n"
          "       host-sim --game [--rate N] [--script FILE] [--close-after SECONDS] [--timeout SECONDS]"
          " -- Game OWNER [POPONCE]\n"
          "Script verbs: send <dwData> <hex>, sleep <ms>, wait-recv <dwData>, close,\n"
          "ping <ms> <seconds> <dwData> <hex> (a timed send every <ms>, beside the script);\n"
          "for Orvanta also switches NAME:D ... (the server's activity switches, e.g. guard_list:1).\n"
          "--rate N (1-100) divides every timer of Game and every time of the script by N.\n"
          "--timeout SECONDS (60 by default): a program still running then is stopped (SIGKILL).\n"
          "--timing prints \"timing <ms> <cpu ms> <waiting ms> <kind>\" at the first record of each kind:\n"
          "the time since the program's exec, the time its threads ran and waited for a CPU.\n%s",
          sim::kGameScriptHelp);
  return help ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  platform::SetProcessArguments(argc, argv);
  std::string scriptPath;
  Options options;
  int closeAfter = -1, timeout = 60;
  int i = 1;
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--help" || arg == "-h") return Usage(true);
    if (arg == "--script" && i + 1 < argc) {
      scriptPath = argv[++i];
    } else if (arg == "--game") {
      options.game = true;
    } else if (arg == "--timing") {
      options.timing = true;
    } else if (arg == "--rate" && i + 1 < argc) {
      const int rate = atoi(argv[++i]);
      if (rate < 1 || rate > 100) return Usage(false);
      options.rate = rate;
    } else if (arg == "--close-after" && i + 1 < argc) {
      closeAfter = atoi(argv[++i]);
    } else if (arg == "--timeout" && i + 1 < argc) {
      timeout = atoi(argv[++i]);
    } else {
      return Usage(false);
    }
  }
  if (i >= argc) return Usage(false);
  std::deque<Step> steps;
  if (!scriptPath.empty() && !LoadScript(scriptPath, options, &steps)) return 2;
  std::vector<std::string> program(argv + i, argv + argc);
  setvbuf(stdout, nullptr, _IOLBF, 0);
  HostSim sim;
  HostSim::instance = &sim;
  if (!sim.Start(std::move(steps), closeAfter, timeout, options, program)) return 1;
  return sim.Run();
}
