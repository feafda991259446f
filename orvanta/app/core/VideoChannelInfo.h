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

// The anchor on the air with the profile the web service gave for it.
struct PerformerInfo {
  uint32_t id = 0;  // 0: nobody on the air
  std::string nick;  // 8-bit, ANSI code page
  std::string sign;
  uint32_t followNum = 0;
  std::string faceUrl;
  uint32_t sex = 0;

  // id, followNum and sex 0, the texts empty (their storage kept).
  void Reset() {
    id = followNum = sex = 0;
    nick.clear();
    sign.clear();
    faceUrl.clear();
  }
};

// The data of the channel model. What changes it (the performer's profile request, the member and
// wealth notices) is the room's (orvanta/room/model), since it reaches the web, the host and the
// panels; the transport below the room reads the channel id, the invisible flag and the performer.
class CVideoChannelInfo : public Singleton<CVideoChannelInfo> {
 public:
  CVideoChannelInfo() = default;

  uint32_t PerformerId() const { return m_performer.id; }

  uint64_t m_nChannelId = 84918110;  // until the command line names the channel
  int m_bInVisible = 0;
  PerformerInfo m_performer;
  std::map<uint32_t, MemberInfo> m_mapMembers;
  uint32_t m_dwTotalMembers = 0;  // the online count of the last member list
};

// The current channel and the performer on the air, 0 before the model exists.
inline uint64_t CurrentChannelId() {
  const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  return channel ? channel->m_nChannelId : 0;
}
inline uint32_t CurrentPerformerId() {
  const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  return channel ? channel->PerformerId() : 0;
}
