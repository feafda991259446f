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

namespace platform {
namespace {

std::mutex g_argsMu;
std::vector<std::string>& Args() {
  static std::vector<std::string> args;
  return args;
}

std::vector<std::string> ReadProcCmdline() {
  std::vector<std::string> out;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string arg;
  while (std::getline(in, arg, '\0')) out.push_back(arg);
  return out;
}

}  // namespace

void SetProcessArguments(int argc, char** argv) {
  std::lock_guard<std::mutex> lock(g_argsMu);
  Args().assign(argv, argv + argc);
}

std::string ProgramPath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  buf[n] = 0;
  return buf;
}

std::string ProgramDir() {
  std::string path = ProgramPath();
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace platform

namespace {

// The arguments joined by blanks, as a Windows command line reads when nothing is quoted.
const std::u16string& CommandLineWide() {
  static std::u16string line = [] {
    std::vector<std::string> args;
    {
      std::lock_guard<std::mutex> lock(platform::g_argsMu);
      args = platform::Args();
    }
    if (args.empty()) args = platform::ReadProcCmdline();
    std::string joined;
    for (size_t i = 0; i < args.size(); ++i) joined += (i ? " " : "") + args[i];
    return platform::Utf8ToUtf16(joined);
  }();
  return line;
}

}  // namespace

LPWSTR GetCommandLineW() {
  static std::u16string copy = CommandLineWide();
  return copy.data();
}

LPSTR GetCommandLineA() {
  static std::string ansi = [] {
    // Arguments are UTF-8 on this system; the program reads them in its ANSI code page.
    const std::u16string& wide = CommandLineWide();
    if (wide.empty()) return std::string();
    int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
  }();
  return ansi.data();
}

DWORD GetModuleFileNameW(HMODULE, LPWSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  std::u16string path = platform::Utf8ToUtf16(platform::ProgramPath());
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
