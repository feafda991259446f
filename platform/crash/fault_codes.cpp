/*
 * Turns the facts of a fatal signal into a Windows exception record using only switches and
 * assignments, with no allocation, lock or system call. The signal number picks the branch, and
 * si_code refines it where the kernel says more, such as which arithmetic fault a SIGFPE was. Both
 * fill functions clear the caller's record first, so whatever a branch leaves alone reads as zero.
 */
#include "platform/crash/fault_codes.h"

#include <signal.h>

namespace platform::crash {

namespace {

// Codes without a case here, FPE_FLTINV among them, read as an invalid operation.
DWORD FpeCode(int siCode) {
  switch (siCode) {
    case FPE_INTDIV: return EXCEPTION_INT_DIVIDE_BY_ZERO;
    case FPE_INTOVF: return EXCEPTION_INT_OVERFLOW;
    case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
    case FPE_FLTOVF: return EXCEPTION_FLT_OVERFLOW;
    case FPE_FLTUND: return EXCEPTION_FLT_UNDERFLOW;
    case FPE_FLTRES: return EXCEPTION_FLT_INEXACT_RESULT;
    case FPE_FLTSUB: return EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
    default: return EXCEPTION_FLT_INVALID_OPERATION;
  }
}

// The fetch bit is tested before the write bit, so a fetch wins: 0x14 gives 8 (execute), 0x6 gives
// 1 (write) and 0x4 gives 0 (read).
ULONG_PTR AccessKind(uint64_t pageFaultError) {
  if (pageFaultError & 0x10) return EXCEPTION_EXECUTE_FAULT;
  return (pageFaultError & 0x2) ? EXCEPTION_WRITE_FAULT : EXCEPTION_READ_FAULT;
}

void Clear(EXCEPTION_RECORD* record) {
  *record = EXCEPTION_RECORD{};
}

}  // namespace

void FillExceptionRecord(const FaultFacts& facts, uint64_t instructionPointer, EXCEPTION_RECORD* record) {
  Clear(record);
  record->ExceptionAddress = reinterpret_cast<void*>(instructionPointer);
  const bool fromCpu = facts.siCode > 0;
  switch (facts.signo) {
    case SIGSEGV:
    case SIGBUS:
      // Leaves before the parameters are set, so a misalignment record carries none.
      if (facts.signo == SIGBUS && facts.siCode == BUS_ADRALN) {
        record->ExceptionCode = EXCEPTION_DATATYPE_MISALIGNMENT;
        break;
      }
      if (facts.signo == SIGBUS)
        record->ExceptionCode = EXCEPTION_IN_PAGE_ERROR;
      else
        record->ExceptionCode = facts.stackOverflow ? EXCEPTION_STACK_OVERFLOW : EXCEPTION_ACCESS_VIOLATION;
      record->NumberParameters = 2;
      // A signal sent by a process describes no memory access, so both parameters stay present but
      // read 0.
      record->ExceptionInformation[0] = fromCpu ? AccessKind(facts.pageFaultError) : 0;
      record->ExceptionInformation[1] = fromCpu ? facts.faultAddress : 0;
      break;
    case SIGFPE:
      record->ExceptionCode = fromCpu ? FpeCode(facts.siCode) : EXCEPTION_FLT_INVALID_OPERATION;
      break;
    case SIGILL:
      record->ExceptionCode = (facts.siCode == ILL_PRVOPC || facts.siCode == ILL_PRVREG)
                                  ? EXCEPTION_PRIV_INSTRUCTION
                                  : EXCEPTION_ILLEGAL_INSTRUCTION;
      break;
    case SIGABRT:
    default:
      record->ExceptionCode = STATUS_FATAL_APP_EXIT;
      record->ExceptionFlags = EXCEPTION_NONCONTINUABLE;
      break;
  }
}

void FillUncaughtExceptionRecord(uint64_t instructionPointer, EXCEPTION_RECORD* record) {
  Clear(record);
  record->ExceptionCode = EH_EXCEPTION_NUMBER;
  record->ExceptionFlags = EXCEPTION_NONCONTINUABLE;
  record->ExceptionAddress = reinterpret_cast<void*>(instructionPointer);
}

}  // namespace platform::crash
