#include "orvanta/app/core/MainCharacter.h"

#include "platform/win/clock.h"

int g_nServerTimeOffset = 0;

CTimeCounter::CTimeCounter() : m_dwStartTick(timeGetTime()) {}

namespace {
uint32_t ElapsedMs() {
  const CTimeCounter* counter = CTimeCounter::GetInstance();
  return timeGetTime() - (counter ? counter->m_dwStartTick : 0u);  // unsigned: survives the tick wrap
}
}  // namespace

void SetServerTimeFromHost(uint32_t serverSeconds) {
  // Unsigned arithmetic, then the 32-bit pattern: no signed overflow whatever the host sends.
  g_nServerTimeOffset = static_cast<int>(serverSeconds - ElapsedMs() / 1000u);
}

uint32_t GetServerTime() { return static_cast<uint32_t>(g_nServerTimeOffset) + ElapsedMs() / 1000u; }

uint64_t GetServerTimeMs() {
  return static_cast<uint64_t>(static_cast<int64_t>(g_nServerTimeOffset) * 1000) + ElapsedMs();
}
