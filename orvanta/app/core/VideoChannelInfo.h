// The current channel: its id, the invisible flag, the performer on the air and the members.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "common/Singleton.h"

struct MemberInfo {
  uint32_t dwUserId = 0;
  std::u16string strName;
  uint32_t dwWealthLevel = 0;
  uint32_t dwWealthStar = 0;
  uint32_t dwSuper = 0;
  uint32_t dwPower = 0;
  uint32_t dwForbidText = 0;
  uint32_t dwSex = 0;
};

class CVideoChannelInfo : public Singleton<CVideoChannelInfo> {
 public:
  CVideoChannelInfo() = default;

  uint64_t m_nChannelId = 0;
  int m_bInVisible = 0;
  uint32_t m_dwPerformerId = 0;  // 0: nobody on the air
  uint32_t m_dwMemberCount = 0;
  std::map<uint32_t, MemberInfo> m_mapMembers;
};
