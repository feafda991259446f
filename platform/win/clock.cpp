#include "platform/win/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/win/thread_queue.h"

namespace platform {
namespace {
std::atomic<uint64_t> g_testOffsetMs{0};
std::atomic<uint64_t> g_heldRealMs{0};  // 0: real time runs
std::atomic<int> g_holdDepth{0};        // holds nest: only the outermost one holds and lets go

uint64_t RealMs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

uint64_t ReadClock(clockid_t clock) {
  const uint64_t held = g_heldRealMs.load(std::memory_order_acquire);
  return (held ? held : RealMs(clock)) + g_testOffsetMs.load(std::memory_order_relaxed);
}
}  // namespace

uint64_t MonotonicMs() {
  return ReadClock(CLOCK_MONOTONIC);
}

uint64_t CoarseMonotonicMs() {
  return ReadClock(CLOCK_MONOTONIC_COARSE);
}

ScopedClockHoldForTesting::ScopedClockHoldForTesting() {
  if (g_holdDepth.fetch_add(1) == 0) g_heldRealMs.store(RealMs(CLOCK_MONOTONIC), std::memory_order_release);
}

// Real time goes on from where it was held, so the clock never steps back (the offset may wrap
// below zero: the sum is taken modulo 2^64 all the same).
ScopedClockHoldForTesting::~ScopedClockHoldForTesting() {
  if (g_holdDepth.fetch_sub(1) != 1) return;
  const uint64_t held = g_heldRealMs.load(std::memory_order_acquire);
  const uint64_t now = RealMs(CLOCK_MONOTONIC);
  g_testOffsetMs.fetch_sub(now > held ? now - held : 0);
  g_heldRealMs.store(0, std::memory_order_release);
}

void AdvanceClockForTesting(uint64_t ms) {
  g_testOffsetMs.fetch_add(ms);
  win::ThreadQueue::WakeAll();
}

}  // namespace platform

DWORD GetTickCount() {
  return static_cast<DWORD>(platform::MonotonicMs());
}
ULONGLONG GetTickCount64() {
  return platform::MonotonicMs();
}
DWORD timeGetTime() {
  return static_cast<DWORD>(platform::MonotonicMs());
}

void Sleep(DWORD ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void GetLocalTime(SYSTEMTIME* st) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  st->wYear = static_cast<WORD>(local.tm_year + 1900);
  st->wMonth = static_cast<WORD>(local.tm_mon + 1);
  st->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  st->wDay = static_cast<WORD>(local.tm_mday);
  st->wHour = static_cast<WORD>(local.tm_hour);
  st->wMinute = static_cast<WORD>(local.tm_min);
  st->wSecond = static_cast<WORD>(local.tm_sec);
  st->wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
}
