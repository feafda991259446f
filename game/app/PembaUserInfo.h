// What the host tells Game about the logged-in user: the user id, and the race coupons and race
// tickets held. Both holders are made at start-up and filled by the race packets.
#pragma once

#include <cstdint>

#include "common/Singleton.h"

class CPembaUserInfo : public Singleton<CPembaUserInfo> {
 public:
  CPembaUserInfo() = default;
  ~CPembaUserInfo() override = default;
  uint32_t GetUserId() const { return m_dwUserId; }
  void SetUserId(uint32_t id) { m_dwUserId = id; }
  // The other value of the user packet; kept, nothing reads it.
  void SetExtra(uint32_t value) { m_dwExtra = value; }

 private:
  uint32_t m_dwUserId = 0;
  uint32_t m_dwExtra = 0;
};

class CPembaUserInfo_Extern : public Singleton<CPembaUserInfo_Extern> {
 public:
  CPembaUserInfo_Extern() = default;
  ~CPembaUserInfo_Extern() override = default;
  uint32_t GetRaceCoupons() const { return m_dwRaceCoupons; }
  void SetRaceCoupons(uint32_t n) { m_dwRaceCoupons = n; }
  uint32_t GetRaceTickets() const { return m_dwRaceTickets; }
  void SetRaceTickets(uint32_t n) { m_dwRaceTickets = n; }

 private:
  uint32_t m_dwRaceCoupons = 0;
  uint32_t m_dwRaceTickets = 0;
};

inline CPembaUserInfo* GetUserInfo() {
  return CPembaUserInfo::GetInstance();
}
inline CPembaUserInfo_Extern* GetUserInfoExtern() {
  return CPembaUserInfo_Extern::GetInstance();
}
