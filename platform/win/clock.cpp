#include "platform/win/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/win/thread_queue.h"

namespace platform {
namespace {
std::atomic<uint64_t> g_testOffsetMs{0};
}

uint64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u +
         g_testOffsetMs.load(std::memory_order_relaxed);
}

uint64_t CoarseMonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u +
         g_testOffsetMs.load(std::memory_order_relaxed);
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
