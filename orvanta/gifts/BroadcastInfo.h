// The record of one banner over the room: a gift broadcast, a guard opening, a big red packet or a
// text horn with a game or channel link.
#pragma once

#include <cstdint>
#include <string_view>

struct BroadcastInfo {
  enum Kind : uint32_t {
    kGift = 1,
    kGuardOpening = 14,
    kBigRedPacket = 22,
    kGameText = 26,
    kChannelText = 29,
  };

  // Every field zero, the texts included.
  BroadcastInfo() = default;

  // Copies at most 32 bytes of whole CP936 characters into a name field, which stays NUL-terminated.
  static void CopyName(char (&field)[33], std::string_view name);

  // For a gift, items 98 and 117 show as 89; the effect overlay is made sure of and, when it has its
  // window, its banner player queues the record; otherwise the record is dropped.
  void Play();

  uint32_t dwUserId = 0;
  uint32_t dwUserId2 = 0;
  char szName[33] = {};
  uint32_t dwWealthLevel = 0;
  uint32_t dwWealthStar = 0;
  uint32_t dwPerformerId = 0;
  char szPerformerName[33] = {};
  uint32_t dwItemId = 0;
  uint32_t dwItemCount = 0;
  uint64_t nChannelId = 0;
  uint32_t dwKind = 0;
  char szText[512] = {};  // 8-bit text of a text banner, at most 511 bytes
};
