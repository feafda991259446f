/*
 * Answers the Win32 questions about the running program from Linux's /proc. The command line is
 * held in one process-wide object, which builds its UTF-16 and ANSI forms together on first use
 * and hands out pointers into them. The module file names come from the /proc/self/exe link, read
 * anew at each call, and the module handle is ignored.
 */
#include "platform/win/module.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "platform/win/codepage.h"
#include "platform/win/window.h"
#include "platform/win/wstr.h"

namespace {

// The arguments joined by blanks, as a Windows command line reads when nothing is quoted. Built
// anew after the arguments change; the pointers handed out stay valid until then.
class CommandLine {
 public:
  static CommandLine& Instance() {
    static CommandLine line;
    return line;
  }

  void SetArguments(std::vector<std::string> args) {
    std::lock_guard<std::mutex> lock(mu_);
    args_ = std::move(args);
    // Only marks the strings stale; the next reader rebuilds them.
    built_ = false;
  }

  LPWSTR Wide() {
    std::lock_guard<std::mutex> lock(mu_);
    Build();
    // The pointer outlives the lock because Build leaves the string alone while built_ is set.
    return wide_.data();
  }

  LPSTR Ansi() {
    std::lock_guard<std::mutex> lock(mu_);
    Build();
    return ansi_.data();
  }

 private:
  void Build() {
    if (built_) return;
    std::vector<std::string> args = args_;
    // With no arguments handed over, the kernel's copy is read, in which a null byte ends each
    // argument.
    if (args.empty()) {
      std::ifstream in("/proc/self/cmdline", std::ios::binary);
      std::string arg;
      while (std::getline(in, arg, '\0')) args.push_back(arg);
    }
    std::string joined;
    for (size_t i = 0; i < args.size(); ++i) joined += (i ? " " : "") + args[i];
    wide_ = platform::Utf8ToUtf16(joined);
    // Arguments are UTF-8 on this system; the program reads them in its ANSI code page.
    ansi_.clear();
    // WideCharToMultiByte fails on a length of 0, so an empty line skips both calls.
    if (!wide_.empty()) {
      const int len = static_cast<int>(wide_.size());
      // The first call only measures. With an explicit length, n counts no terminator; std::string
      // supplies it.
      const int n = WideCharToMultiByte(CP_ACP, 0, wide_.data(), len, nullptr, 0, nullptr, nullptr);
      ansi_.assign(static_cast<size_t>(n), '\0');
      WideCharToMultiByte(CP_ACP, 0, wide_.data(), len, ansi_.data(), n, nullptr, nullptr);
    }
    built_ = true;
  }

  std::mutex mu_;
  std::vector<std::string> args_;
  std::u16string wide_;
  std::string ansi_;
  bool built_ = false;
};

}  // namespace

namespace platform {

void SetProcessArguments(int argc, char** argv) {
  CommandLine::Instance().SetArguments(std::vector<std::string>(argv, argv + argc));
}

std::string ProgramPath() {
  char buf[PATH_MAX];
  // readlink adds no terminator, so one byte is kept back for it.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  buf[n] = 0;
  return buf;
}

std::string ProgramDir() {
  std::string path = ProgramPath();
  // "/opt/app/run" has its last slash at 8, so 9 characters remain: "/opt/app/". An empty path
  // stays empty, as npos + 1 wraps to 0.
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace platform

LPWSTR GetCommandLineW() { return CommandLine::Instance().Wide(); }
LPSTR GetCommandLineA() { return CommandLine::Instance().Ansi(); }

DWORD GetModuleFileNameW(HMODULE, LPWSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  std::u16string path = platform::Utf8ToUtf16(platform::ProgramPath());
  // Equality is too long as well, since the terminator needs a place: 10 units into a buffer of 10
  // store 9 and a null, and return 10.
  if (path.size() >= size) {
    std::copy_n(path.data(), size - 1, buffer);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::copy(path.begin(), path.end(), buffer);
  buffer[path.size()] = 0;
  return static_cast<DWORD>(path.size());
}

DWORD GetModuleFileNameA(HMODULE, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  // Converted first, so the length checked and returned is in ANSI bytes.
  std::string path = platform::WideToAnsi(platform::Utf8ToUtf16(platform::ProgramPath()));
  if (path.size() >= size) {
    memcpy(buffer, path.data(), size - 1);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}
