// What the signal handler captures of a crash, in storage set aside before any crash.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include "platform/crash/exception.h"
#include "platform/crash/fault_codes.h"

namespace platform::crash {

struct CrashCapture {
  FaultFacts facts;
  bool uncaughtException = false;  // std::terminate, not a signal
  int siErrno = 0;
  pid_t pid = 0;
  pid_t tid = 0;
  int64_t time = 0;  // seconds since the epoch
  EXCEPTION_RECORD record{};
  CONTEXT context{};
  // Registers of the kernel's signal frame that CONTEXT has no place for.
  uint64_t err = 0;
  uint64_t trapno = 0;
  uint64_t oldmask = 0;
  uint64_t cr2 = 0;
  uint8_t fpState[512] = {};  // the FXSAVE area
  bool hasFpState = false;
  // The part of the faulting thread's stack the dump holds: from just below the stack pointer up.
  uint64_t stackStart = 0;
  uint64_t stackEnd = 0;
};

}  // namespace platform::crash
