// The logged-in user and the server clock.
#pragma once

#include <cstdint>

#include "common/Singleton.h"

class CMainCharacter : public Singleton<CMainCharacter> {
 public:
  CMainCharacter() = default;

  uint32_t m_dwToken = 0;           // login token
  uint32_t m_dwUserId = 0;
  uint8_t m_bGuest = 0;             // non-zero for a guest account
  uint32_t m_dwMediaReconnKey = 0;  // from the media login reply, sent with the next login
  uint32_t m_dwCoin = 0;            // hundredths of a coin
  uint16_t m_wMemberLevel = 0;
  uint32_t m_dwHostValue = 0;       // kept as the host sends it; nobody reads it
  uint32_t m_dwWealthLevel = 0;
  uint32_t m_dwWealthStar = 0;
};

// The logged-in user's id, 0 before the user exists.
inline uint32_t OwnUserId() {
  const CMainCharacter* me = CMainCharacter::GetInstance();
  return me ? me->m_dwUserId : 0;
}

class CTimeCounter : public Singleton<CTimeCounter> {
 public:
  CTimeCounter();
  uint32_t m_dwStartTick;
};

// Server time in seconds minus the whole seconds since the start tick, as of the host's report.
extern int g_nServerTimeOffset;

// The host reported the server time `serverSeconds` (host record kind 1 code 3).
void SetServerTimeFromHost(uint32_t serverSeconds);
// Current server time; wraps like the 32-bit values it is made of, never overflows.
uint32_t GetServerTime();
uint64_t GetServerTimeMs();
