// How a fatal signal reads as a Windows exception record. Pure, so the signal handler can call it.
#pragma once

#include <cstdint>

#include "platform/crash/exception.h"

namespace platform::crash {

struct FaultFacts {
  int signo = 0;
  int siCode = 0;               // si_code; 0 or below: sent by a process, not raised by the CPU
  uint64_t faultAddress = 0;    // si_addr, meaningful for a CPU fault only
  uint64_t pageFaultError = 0;  // the page-fault error bits (bit 1 write, bit 4 instruction fetch)
  bool stackOverflow = false;   // the address touched lies just past the stack, where it would grow
};

// Code, flags, address and parameters for `facts`; `instructionPointer` is where it happened.
void FillExceptionRecord(const FaultFacts& facts, uint64_t instructionPointer, EXCEPTION_RECORD* record);

// The record of a C++ exception that nobody caught, thrown from `instructionPointer`.
void FillUncaughtExceptionRecord(uint64_t instructionPointer, EXCEPTION_RECORD* record);

}  // namespace platform::crash
