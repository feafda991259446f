// Shared pieces of the application tests: a host window in this process that records what it
// receives, the log read back, the program's packs laid out beside the test program.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/Crc32Checked.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/core/TimerManager.h"
#include "orvanta/app/host/ActivitySwitch.h"
#include "orvanta/app/host/PembaClientWndMgr.h"
#include "orvanta/app/web/HttpObserver.h"
#include "platform/win/win32.h"
#include "testing/pump_until.h"

namespace orvanta_test {

// Empties this thread's queue; returns whether a quit message was among what it held.
inline bool DrainMessages() {
  bool quit = false;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT)
      quit = true;
    else
      DispatchMessageW(&msg);
  }
  return quit;
}

// Waits, serving this thread's queue, until the HTTP request threads have ended: one still running
// when the test program exits races the libraries' own clean-up.
inline void WaitForHttpRequests() {
  test_child::PumpUntil([] { return HttpRequestsInFlight() == 0; }, std::chrono::seconds(10), DrainMessages);
}

// The shell's process-wide objects the application object makes at start-up, for one test's
// lifetime: the settings read from beside the test program (defaults when there is no file), the
// software timers, the check code, the activity switches and the host-window placement. The resource
// store and the word filter read files, so tests make their own on the files they lay out. The HTTP
// requests the test started end before these objects go.
class ShellSingletons {
 public:
  ShellSingletons() { settings.Load(GetExeDir() + u"Orvanta_setup.ini"); }
  ~ShellSingletons() { WaitForHttpRequests(); }
  ShellSingletons(const ShellSingletons&) = delete;
  ShellSingletons& operator=(const ShellSingletons&) = delete;
  CSetupConfig settings;
  CTimerManager timers;
  CCrc32Checked_Manager checkCode;
  CActivitySwitch switches;
  CPembaClientWndMgr clientWindows;
};

// A window standing in for the host: keeps every WM_COPYDATA record.
class FakeHost {
 public:
  FakeHost() {
    static const bool registered = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = &FakeHost::Proc;
      wc.lpszClassName = u"FakeHost";
      return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    hwnd_ = CreateWindowExW(0, u"FakeHost", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~FakeHost() { Close(); }
  void Close() {
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
  }
  HWND hwnd() const { return hwnd_; }
  std::vector<std::vector<uint8_t>> records;

 private:
  static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COPYDATA) {
      auto* self = reinterpret_cast<FakeHost*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lParam);
      if (self && cds && cds->dwData == 700) {
        auto* b = static_cast<const uint8_t*>(cds->lpData);
        self->records.emplace_back(b, b + cds->cbData);
      }
      return TRUE;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  HWND hwnd_ = nullptr;
};

// What the process log gained since this object was made, as UTF-8.
class LogTail {
 public:
  LogTail() : path_(platform::NativePathAnsi(GetLogFile().GetPath())) { start_ = Size(); }
  std::string Text() const {
    std::ifstream in(path_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(start_));
    std::stringstream s;
    s << in.rdbuf();
    return platform::Utf16ToUtf8(platform::AnsiToWide(s.str()));
  }
  bool Contains(const std::string& utf8) const { return Text().find(utf8) != std::string::npos; }

 private:
  size_t Size() const {
    std::ifstream in(path_, std::ios::binary | std::ios::ate);
    return in ? static_cast<size_t>(in.tellg()) : 0;
  }
  std::string path_;
  size_t start_ = 0;
};

inline void SetCommandLine(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  platform::SetProcessArguments(static_cast<int>(argv.size()), argv.data());
}

inline std::string Utf8(const char* ansiLiteral) {
  return platform::Utf16ToUtf8(platform::AnsiToWide(ansiLiteral));
}

}  // namespace orvanta_test
