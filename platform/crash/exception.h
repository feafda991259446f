// The structured-exception shapes of Win32 that a program's top-level crash filter reads, and the
// calls that install it.
//
// A fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL), an abort (SIGABRT) or a C++ exception nobody catches, on
// any thread, becomes an exception record with the Windows code of that fault and the registers of
// the moment. The signal handler itself only does what is safe there: it captures the record and the
// registers, writes the dump file and wakes a reporter thread that was started with the first filter.
// The filter runs on that reporter thread, in an ordinary context where it may allocate, format,
// take locks and start programs, while the faulting thread waits with its stack untouched.
#pragma once

#include <string_view>

#include "platform/win/types.h"

inline constexpr DWORD EXCEPTION_MAXIMUM_PARAMETERS = 15;
inline constexpr DWORD EXCEPTION_NONCONTINUABLE = 0x1;

inline constexpr DWORD EXCEPTION_ACCESS_VIOLATION = 0xC0000005;
inline constexpr DWORD EXCEPTION_IN_PAGE_ERROR = 0xC0000006;
inline constexpr DWORD EXCEPTION_DATATYPE_MISALIGNMENT = 0x80000002;
inline constexpr DWORD EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001D;
inline constexpr DWORD EXCEPTION_PRIV_INSTRUCTION = 0xC0000096;
inline constexpr DWORD EXCEPTION_ARRAY_BOUNDS_EXCEEDED = 0xC000008C;
inline constexpr DWORD EXCEPTION_FLT_DIVIDE_BY_ZERO = 0xC000008E;
inline constexpr DWORD EXCEPTION_FLT_INEXACT_RESULT = 0xC000008F;
inline constexpr DWORD EXCEPTION_FLT_INVALID_OPERATION = 0xC0000090;
inline constexpr DWORD EXCEPTION_FLT_OVERFLOW = 0xC0000091;
inline constexpr DWORD EXCEPTION_FLT_UNDERFLOW = 0xC0000093;
inline constexpr DWORD EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094;
inline constexpr DWORD EXCEPTION_INT_OVERFLOW = 0xC0000095;
inline constexpr DWORD EXCEPTION_STACK_OVERFLOW = 0xC00000FD;
// abort(): the run-time library's fatal application exit.
inline constexpr DWORD STATUS_FATAL_APP_EXIT = 0x40000015;
// A C++ exception that no handler caught (the code the Microsoft run-time raises for a throw).
inline constexpr DWORD EH_EXCEPTION_NUMBER = 0xE06D7363;

// Access-violation parameter 0: what the faulting instruction did.
inline constexpr ULONG_PTR EXCEPTION_READ_FAULT = 0;
inline constexpr ULONG_PTR EXCEPTION_WRITE_FAULT = 1;
inline constexpr ULONG_PTR EXCEPTION_EXECUTE_FAULT = 8;

struct EXCEPTION_RECORD {
  DWORD ExceptionCode;
  DWORD ExceptionFlags;
  EXCEPTION_RECORD* ExceptionRecord;
  void* ExceptionAddress;
  DWORD NumberParameters;
  ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
};

// The x86-64 register set at the fault, with the names Windows gives it.
struct CONTEXT {
  DWORD ContextFlags;
  DWORD MxCsr;
  WORD SegCs;
  WORD SegFs;
  WORD SegGs;
  DWORD EFlags;
  ULONGLONG Rax, Rcx, Rdx, Rbx, Rsp, Rbp, Rsi, Rdi;
  ULONGLONG R8, R9, R10, R11, R12, R13, R14, R15;
  ULONGLONG Rip;
};

struct EXCEPTION_POINTERS {
  EXCEPTION_RECORD* ExceptionRecord;
  CONTEXT* ContextRecord;
};

inline constexpr LONG EXCEPTION_EXECUTE_HANDLER = 1;
inline constexpr LONG EXCEPTION_CONTINUE_SEARCH = 0;
inline constexpr LONG EXCEPTION_CONTINUE_EXECUTION = -1;

using LPTOP_LEVEL_EXCEPTION_FILTER = LONG (*)(EXCEPTION_POINTERS* pointers);

// Installs `filter` for every thread of the process and returns the one it replaces. The first call
// sets up the handlers, the reporter thread and an alternate stack for the calling thread.
// What the filter returns decides the end: EXCEPTION_EXECUTE_HANDLER ends the process with the crash
// status (128 + the signal; 134 for an uncaught C++ exception, as for the abort it stands for);
// anything else lets the signal's default action end it. A crash never continues.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);

namespace platform::crash {

// Where a crash writes its dump (a native path); until it is set, a crash writes none. The signal
// handler opens this path, so it is kept in storage of its own.
void SetDumpFilePath(std::string_view nativePath);

// For the filter: whether the signal handler could create the dump file of this crash.
bool DumpFileWritten();

// For the filter: its report is in the log. Until then the faulting thread keeps watch and ends
// the process on its own after a while, so a reporter stuck on a lock the crash left taken cannot
// hang the program; what follows (the error dialog) may take as long as the user needs.
void NotifyReportWritten();

// Gives the calling thread a stack of its own for the crash handler, so that a stack overflow on
// that thread is reported too (other faults are reported without it). Kept until the thread ends.
void EnableCrashStackForThisThread();

}  // namespace platform::crash
