// host-sim: stands in for the host chat client. It owns a window, starts a program from that
// program's folder with the host's command line, prints every record it receives and sends records
// from a script.
//
//   host-sim [--script FILE] [--close-after SECONDS] [--timeout SECONDS] -- PROGRAM [OPTIONS...]
//
// Output: one line per record received, "recv <dwData> <hex>". Script lines:
//   send <dwData> <hex>   send a record to the program's window (learned from its registration)
//   sleep <ms>            wait
//   wait-recv <dwData>    wait for the next record with that tag
//   close                 destroy the host window (the program is expected to notice and quit)
// Exit status: the program's.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/module.h"
#include "platform/win/win32.h"
#include "sim/hex_text.h"

extern char** environ;

namespace {

constexpr UINT_PTR kStepTimer = 1;
constexpr UINT_PTR kCloseTimer = 2;
constexpr UINT_PTR kTimeoutTimer = 3;
constexpr uint32_t kOrvantaTag = 700;
constexpr uint32_t kGameOutTag = 400;
constexpr DWORD kSendTimeoutMs = 5000;
constexpr DWORD kWaitForTargetMs = 5000;

struct Step {
  std::string verb;
  uint32_t tag = 0;
  std::vector<uint8_t> bytes;
  DWORD ms = 0;
};

bool LoadScript(const std::string& path, std::deque<Step>* steps) {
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
    if (step.verb == "send") {
      std::string rest;
      ok = static_cast<bool>(words >> step.tag);
      std::getline(words, rest);
      const std::optional<std::string> bytes = sim::ParseHexBytes(rest);
      ok = ok && bytes.has_value();
      if (ok) step.bytes.assign(bytes->begin(), bytes->end());
    } else if (step.verb == "sleep") {
      ok = static_cast<bool>(words >> step.ms);
    } else if (step.verb == "wait-recv") {
      ok = static_cast<bool>(words >> step.tag);
    } else if (step.verb != "close") {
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

class HostSim {
 public:
  static HostSim* instance;

  bool Start(std::deque<Step> steps, int closeAfter, int timeout, std::vector<std::string> program) {
    steps_ = std::move(steps);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &HostSim::Proc;
    wc.lpszClassName = u"PembaHostSim";
    RegisterClassExW(&wc);
    hwnd_ = CreateWindowExW(0, u"PembaHostSim", u"Pemba", WS_POPUP, 100, 100, 800, 600, nullptr, nullptr, nullptr,
                            nullptr);
    if (!hwnd_) {
      fprintf(stderr, "host-sim: cannot create the host window\n");
      return false;
    }
    if (!Launch(program)) return false;
    if (closeAfter >= 0) SetTimer(hwnd_, kCloseTimer, static_cast<UINT>(closeAfter * 1000), nullptr);
    SetTimer(hwnd_, kTimeoutTimer, static_cast<UINT>(timeout * 1000), nullptr);
    PostMessageW(hwnd_, WM_TIMER, kStepTimer, 0);
    return true;
  }

  int Run() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    return exitStatus_;
  }

 private:
  static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
      case WM_COPYDATA:
        return instance->OnCopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<COPYDATASTRUCT*>(lParam));
      case WM_TIMER:
        instance->OnTimer(wParam);
        return 0;
      default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
  }

  bool Launch(std::vector<std::string> program) {
    std::string path = program[0];
    if (path.find('/') == std::string::npos) path = platform::ProgramDir() + path;
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    std::vector<std::string> args{path, "-hCopydata" + std::to_string(HandleToU32(hwnd_))};
    args.insert(args.end(), program.begin() + 1, program.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    int err = posix_spawn(&child_, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
      fprintf(stderr, "host-sim: cannot start %s: %s\n", path.c_str(), strerror(err));
      return false;
    }
    childFd_ = static_cast<int>(syscall(SYS_pidfd_open, child_, 0));
    if (childFd_ < 0) {
      fprintf(stderr, "host-sim: cannot watch the program: %s\n", strerror(errno));
      return false;
    }
    platform::AddMessageLoopSource(childFd_, [this] { OnChildExit(); });
    return true;
  }

  void OnChildExit() {
    int status = 0;
    if (waitpid(child_, &status, WNOHANG) != child_) return;
    platform::RemoveMessageLoopSource(childFd_);
    close(childFd_);
    childFd_ = -1;
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    printf("exit %d\n", exitStatus_);
    fflush(stdout);
    PostQuitMessage(exitStatus_);
  }

  LRESULT OnCopyData(HWND sender, const COPYDATASTRUCT* cds) {
    if (!cds) return FALSE;
    const auto* bytes = static_cast<const uint8_t*>(cds->lpData);
    printf("recv %u ", static_cast<unsigned>(cds->dwData));
    for (DWORD i = 0; i < cds->cbData; ++i) printf("%02x", bytes[i]);
    printf("\n");
    fflush(stdout);
    // Where the program wants to be sent to: the main frame of a registration record (kind 2), or
    // the window a game's packet came from.
    if (cds->dwData == kOrvantaTag && cds->cbData >= 6 && bytes[0] == 2 && bytes[1] == 0) {
      uint32_t frame;
      memcpy(&frame, bytes + 2, 4);
      target_ = U32ToHandle(frame);
    } else if (cds->dwData == kGameOutTag && sender) {
      target_ = sender;
    }
    if (waitingFor_ && *waitingFor_ == cds->dwData) {
      waitingFor_.reset();
      PostMessageW(hwnd_, WM_TIMER, kStepTimer, 0);
    }
    return TRUE;
  }

  void OnTimer(UINT_PTR id) {
    if (id == kCloseTimer) {
      KillTimer(hwnd_, kCloseTimer);
      CloseHostWindow();
    } else if (id == kTimeoutTimer) {
      fprintf(stderr, "host-sim: the program is still running; stopping it\n");
      kill(child_, SIGKILL);
    } else if (id == kStepTimer) {
      KillTimer(hwnd_, kStepTimer);
      RunSteps();
    }
  }

  void CloseHostWindow() {
    if (!hwnd_ || hwnd_ == nullptr) return;
    // The window goes; the process stays until the program has ended.
    HWND gone = hwnd_;
    hwnd_ = nullptr;
    printf("closed\n");
    fflush(stdout);
    DestroyWindow(gone);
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
      if (step.verb == "close") {
        steps_.pop_front();
        CloseHostWindow();
        return;
      }
      // send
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
      COPYDATASTRUCT cds{step.tag, static_cast<DWORD>(step.bytes.size()), step.bytes.data()};
      DWORD_PTR result = 0;
      if (!SendMessageTimeoutW(target_, WM_COPYDATA, reinterpret_cast<WPARAM>(hwnd_),
                               reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, kSendTimeoutMs, &result))
        fprintf(stderr, "host-sim: send to %u failed\n", HandleToU32(target_));
      steps_.pop_front();
    }
  }

  HWND hwnd_ = nullptr;
  HWND target_ = nullptr;
  pid_t child_ = -1;
  int childFd_ = -1;
  int exitStatus_ = 0;
  std::deque<Step> steps_;
  std::optional<uint32_t> waitingFor_;
  DWORD waitedMs_ = 0;
};

HostSim* HostSim::instance = nullptr;

int Usage() {
  fprintf(stderr, "usage: host-sim [--script FILE] [--close-after SECONDS] [--timeout SECONDS] -- PROGRAM [OPTIONS...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  platform::SetProcessArguments(argc, argv);
  std::deque<Step> steps;
  int closeAfter = -1, timeout = 60;
  int i = 1;
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--script" && i + 1 < argc) {
      if (!LoadScript(argv[++i], &steps)) return 2;
    } else if (arg == "--close-after" && i + 1 < argc) {
      closeAfter = atoi(argv[++i]);
    } else if (arg == "--timeout" && i + 1 < argc) {
      timeout = atoi(argv[++i]);
    } else {
      return Usage();
    }
  }
  if (i >= argc) return Usage();
  std::vector<std::string> program(argv + i, argv + argc);
  setvbuf(stdout, nullptr, _IOLBF, 0);
  HostSim sim;
  HostSim::instance = &sim;
  if (!sim.Start(std::move(steps), closeAfter, timeout, program)) return 1;
  return sim.Run();
}
