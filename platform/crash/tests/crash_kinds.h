// Crashes made on purpose by the test children, by name. Each fault sits in a function of its own
// so the report's call stack can be checked for it.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <barrier>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/crash/exception.h"

namespace crash_kinds {

// Addresses come through a volatile so the compiler cannot see the fault coming.
inline volatile uintptr_t g_null = 0;
inline volatile uintptr_t g_wild = 0x1234;
inline volatile int g_zero = 0;

[[gnu::noinline]] inline void CrashNullWrite() {
  *reinterpret_cast<volatile int*>(g_null) = 1;
}

[[gnu::noinline]] inline int CrashWildRead() {
  return *reinterpret_cast<volatile int*>(g_wild);
}

inline volatile int g_sink = 0;
inline volatile int g_seven = 7;

[[gnu::noinline]] inline void CrashDivideByZero() {
  g_sink = g_seven / g_zero;
}

[[gnu::noinline]] inline void CrashIllegalInstruction() {
  __builtin_trap();
}

[[gnu::noinline]] inline void CrashAbort() {
  std::abort();
}

[[gnu::noinline]] inline void CrashThrow() {
  throw std::runtime_error("nobody catches this");
}

[[gnu::noinline]] inline void CrashNullCall() {
  auto fn = reinterpret_cast<void (*)()>(g_null);
  fn();
  asm volatile("");  // no tail call: this frame stays on the stack
}

// A mapped file page that is gone: reading it raises SIGBUS.
[[gnu::noinline]] inline int CrashBusError(const std::string& scratchFile) {
  const int fd = open(scratchFile.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || ftruncate(fd, 4096) != 0) return -1;
  auto* page = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
  if (ftruncate(fd, 0) != 0) return -1;
  return page[0];
}

[[gnu::noinline]] inline int Recurse(int depth) {
  if (depth == 0) {
    CrashNullWrite();
    return 0;
  }
  int below = Recurse(depth - 1);
  asm volatile("" : "+r"(below));  // keeps each level a real call
  return below + 1;
}

// Recursion without end; the volatile bound only hides that from the compiler.
inline volatile int g_overflowLimit = 1 << 30;
[[gnu::noinline]] inline int Overflow(int depth) {
  volatile char pad[256];
  pad[0] = static_cast<char>(depth);
  if (depth > g_overflowLimit) return 0;
  return Overflow(depth + 1) + pad[0];
}

// Two threads fault at the same moment; one report follows.
inline void CrashOnTwoThreads() {
  std::barrier meet(2);
  auto fault = [&] {
    meet.arrive_and_wait();
    CrashNullWrite();
  };
  std::thread a(fault);
  std::thread b(fault);
  a.join();
  b.join();
}

// Runs the crash named `kind`; false when there is no such kind.
inline bool Crash(const std::string& kind, const std::string& scratchFolder) {
  const std::pair<const char*, std::function<void()>> kinds[] = {
      {"null-write", [] { CrashNullWrite(); }},
      {"wild-read", [] { CrashWildRead(); }},
      {"divide-by-zero", [] { CrashDivideByZero(); }},
      {"illegal-instruction", [] { CrashIllegalInstruction(); }},
      {"abort", [] { CrashAbort(); }},
      {"throw", [] { CrashThrow(); }},
      {"null-call", [] { CrashNullCall(); }},
      {"bus-error", [&] { CrashBusError(scratchFolder + "/bus-error.bin"); }},
      {"deep", [] { Recurse(100); }},
      {"stack-overflow", [] { Overflow(0); }},
      {"thread-stack-overflow",
       [] {
         std::thread([] {
           platform::crash::EnableCrashStackForThisThread();
           Overflow(0);
         }).join();
       }},
      {"thread-null-write", [] { std::thread(CrashNullWrite).join(); }},
      {"thread-throw", [] { std::thread(CrashThrow).join(); }},
      {"two-threads", [] { CrashOnTwoThreads(); }},
  };
  for (const auto& [name, crash] : kinds) {
    if (kind != name) continue;
    crash();
    return true;
  }
  return false;
}

}  // namespace crash_kinds
