// Starting programs and opening documents. Nothing goes through a shell: programs are started
// with an argument vector, documents and links are handed to the desktop's opener as one argument.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/win/types.h"

struct STARTUPINFOW {
  DWORD cb;
  DWORD reserved[16];
};
struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};

// Starts `applicationName` (an absolute path, or one relative to the current folder as Windows
// looks it up) with the arguments of `commandLine` (split as Windows splits a command line).
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, void* processAttributes, void* threadAttributes,
                    BOOL inheritHandles, DWORD creationFlags, void* environment, LPCWSTR currentDirectory,
                    STARTUPINFOW* startupInfo, PROCESS_INFORMATION* processInfo);
BOOL CloseHandle(HANDLE handle);

// "open": an http or https address goes to the desktop's opener; an executable file is started
// with the parameters; another existing file goes to the opener. The result is above 32 on success,
// as on Windows (2: not found, 5: refused, 31: nothing to open it with).
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int show);
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show);

namespace platform {
// The program the desktop opens links and documents with ("xdg-open"; $ORVANTA_OPENER overrides it,
// which tests use).
const char* DesktopOpener();

// Starts `program` (looked up in PATH when it holds no '/') with `args` after its name, in
// `directory` when one is given and with `stdinFd` as standard input when it is 0 or more; the child
// starts with no signal blocked and every signal at its default action. 0 or the errno.
int SpawnProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::string& directory, int stdinFd, pid_t* pid);
}  // namespace platform
