// The record of one user entering the room on a mount, as the mount player queues it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct MountEnterInfo {
  // Copies at most 32 bytes of whole CP936 characters into channelnickname, NUL-terminated.
  void SetChannelNickName(std::string_view name);

  uint32_t cherishid = 0;  // 0: no head picture is asked for
  uint32_t useroutterid = 0;
  char channelnickname[33] = {};
  uint32_t wealthlevel = 0;
  uint32_t wealthstar = 0;
  uint32_t guardprivilegeflag = 0;  // value 2 set: the guard-privilege presentation
  uint32_t mountid = 0;             // sweetheart mounts are 10000 and up
  uint32_t isplaymusic = 0;
  uint32_t customHead = 0;
  uint32_t defaultHead = 1;
  std::string headPath;
  uint32_t tick = 0;  // GetTickCount when the entry arrived
};
