/*
 * Starts programs and opens documents through posix_spawn. CreateProcessW and ShellExecuteW turn
 * their UTF-16 input into a path or address and UTF-8 arguments, check the target, then go through
 * Spawn to SpawnProgram, which builds the child's argument vector and signal state. ShellExecuteA
 * widens its strings and forwards them. Spawn leaves a failure in errno, so it must be read before
 * another call changes it. A successful start ends in ReapLater.
 */
#include "platform/win/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/files.h"
#include "platform/win/window.h"
#include "platform/win/wstr.h"

extern char** environ;

namespace {

// Windows command-line splitting: blanks separate, quotes group, backslashes escape quotes.
std::vector<std::string> SplitCommandLine(const std::u16string& line) {
  std::vector<std::string> out;
  std::u16string current;
  // `any` remembers that quotes were seen, so "" yields an empty argument instead of vanishing.
  bool inQuotes = false, any = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char16_t c = line[i];
    if (c == u'\\') {
      size_t n = 0;
      while (i < line.size() && line[i] == u'\\') ++n, ++i;
      // Backslashes escape only in front of a quote. Three and a quote give one backslash and a
      // literal quote; two and a quote give one backslash and open or close the quoting.
      if (i < line.size() && line[i] == u'"') {
        current.append(n / 2, u'\\');
        if (n % 2) {
          current += u'"';
        } else {
          inQuotes = !inQuotes;
        }
        any = true;
      } else {
        current.append(n, u'\\');
        // The run ended one past its last backslash; stepping back lets the loop's ++i land on
        // that character instead of skipping it.
        --i;
      }
      continue;
    }
    if (c == u'"') {
      inQuotes = !inQuotes;
      any = true;
    } else if ((c == u' ' || c == u'\t') && !inQuotes) {
      if (any || !current.empty()) out.push_back(platform::Utf16ToUtf8(current));
      current.clear();
      any = false;
    } else {
      current += c;
    }
  }
  if (any || !current.empty()) out.push_back(platform::Utf16ToUtf8(current));
  return out;
}

bool Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& directory,
           pid_t* pid) {
  // posix_spawn returns its error rather than setting errno; storing it lets CreateProcessW tell a
  // refusal from a missing file.
  errno = platform::SpawnProgram(program, args, directory, -1, pid);
  return errno == 0;
}

// A file found beside us is started as that file, never looked up in PATH.
std::string FilePath(const std::string& path) {
  return path.find('/') == std::string::npos ? "./" + path : path;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool IsWebAddress(const std::u16string& text) {
  // Setting bit 0x20 turns 'H' (0x48) into 'h' (0x68), while ':' and '/' already have it. A bare
  // prefix with nothing after it does not count as an address.
  auto starts = [&](const char16_t* prefix) {
    const size_t n = std::char_traits<char16_t>::length(prefix);
    if (text.size() <= n) return false;
    for (size_t i = 0; i < n; ++i)
      if ((text[i] | 0x20) != prefix[i]) return false;
    return true;
  };
  return starts(u"http://") || starts(u"https://");
}

// Nobody waits for the programs we start; a small thread reaps each one when it ends, so none
// lingers as a zombie.
void ReapLater(pid_t pid) {
  // waitpid reads 0 and negative numbers as groups of children, so such a pid could collect the
  // status of another child.
  if (pid <= 0) return;
  std::thread([pid] {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace

namespace platform {
const char* DesktopOpener() {
  const char* own = getenv("ORVANTA_OPENER");
  return own && *own ? own : "xdg-open";
}

int SpawnProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::string& directory, int stdinFd, pid_t* pid) {
  std::vector<char*> argv;
  // The vector borrows the strings' buffers, so `program` and `args` must stay unchanged until the
  // spawn call returns.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  if (stdinFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  // Blocked and ignored signals survive an exec, so without these sets the child would inherit the
  // calling thread's mask and this process's ignored signals.
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const bool searchPath = program.find('/') == std::string::npos;
  const int err = searchPath ? posix_spawnp(pid, program.c_str(), &actions, &attr, argv.data(), environ)
                             : posix_spawn(pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return err;
}
}  // namespace platform

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, void*, void*, BOOL, DWORD, void*,
                    LPCWSTR currentDirectory, STARTUPINFOW*, PROCESS_INFORMATION* processInfo) {
  std::vector<std::string> args = SplitCommandLine(commandLine ? commandLine : u"");
  std::string path;
  if (applicationName) {
    // SpawnProgram puts the path first in the argument vector itself, so a repeated name has to
    // go: "tool -v" leaves "-v". A line starting with a space or a dash is kept whole.
    path = platform::NativePath(applicationName);
    // The command line repeats the program's name first when it names it at all.
    if (!args.empty() && commandLine && commandLine[0] != u' ' && commandLine[0] != u'-') args.erase(args.begin());
  } else if (!args.empty()) {
    path = args.front();
    args.erase(args.begin());
  }
  if (path.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!IsExecutableFile(path)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  pid_t pid = 0;
  if (!Spawn(FilePath(path), args, currentDirectory ? platform::NativePath(currentDirectory) : std::string(),
             &pid)) {
    SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // Both handles are null; the process id is all the caller gets to identify the child.
  if (processInfo) *processInfo = PROCESS_INFORMATION{nullptr, nullptr, static_cast<DWORD>(pid), 0};
  ReapLater(pid);
  return TRUE;
}

BOOL CloseHandle(HANDLE) { return TRUE; }

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int) {
  auto result = [](uintptr_t code) { return reinterpret_cast<HINSTANCE>(code); };
  if (!file || (verb && platform::WideCompareNoCase(verb, u"open") != 0)) return result(31);
  const std::u16string target = file;
  pid_t pid = 0;
  if (IsWebAddress(target)) {
    // The opener is passed without FilePath, so a bare name such as "xdg-open" is looked up in
    // PATH.
    if (!Spawn(platform::DesktopOpener(), {platform::Utf16ToUtf8(target)}, {}, &pid)) return result(31);
  } else {
    const std::string path = platform::NativePath(target);
    if (IsExecutableFile(path)) {
      if (!Spawn(FilePath(path), SplitCommandLine(parameters ? parameters : u""),
                 directory ? platform::NativePath(directory) : std::string(), &pid))
        return result(5);
    } else if (access(path.c_str(), F_OK) == 0) {
      if (!Spawn(platform::DesktopOpener(), {path}, {}, &pid)) return result(31);
    } else {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return result(2);
    }
  }
  ReapLater(pid);
  return result(42);
}

HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show) {
  auto wide = [](LPCSTR s) { return s ? platform::AnsiToWide(s) : std::u16string(); };
  // ShellExecuteW gets pointers into these strings, so they must live until it returns. Null stays
  // null, because an empty verb would not match "open".
  const std::u16string v = wide(verb), f = wide(file), p = wide(parameters), d = wide(directory);
  return ShellExecuteW(hwnd, verb ? v.c_str() : nullptr, file ? f.c_str() : nullptr,
                       parameters ? p.c_str() : nullptr, directory ? d.c_str() : nullptr, show);
}
