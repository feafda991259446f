// The program file, its command line and its folders.
#pragma once

#include <string>

#include "platform/win/types.h"

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
LPSTR GetCommandLineA();
LPWSTR GetCommandLineW();

namespace platform {

// main() hands its arguments over before anything reads the command line.
void SetProcessArguments(int argc, char** argv);

// The program file as a native path.
std::string ProgramPath();
// The folder of the program file as a native path ending with '/'.
std::string ProgramDir();

}  // namespace platform
