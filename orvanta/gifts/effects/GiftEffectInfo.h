// The record of one gift to animate over the room, as the gift player queues it.
#pragma once

#include <cstdint>

struct GiftEffectInfo {
  // Applies the drop rules and hands the record to the overlay's gift player, which copies it.
  void Play();

  uint32_t presenterid = 0;
  uint32_t performerid = 0;
  uint32_t itemid = 0;
  uint32_t itemnum = 0;      // never 0
  uint32_t showeffects = 0;  // 1: show no effect
  uint32_t getlucky = 0;
  uint32_t hits = 0;
  char presenternickname[36] = {};  // at most 32 bytes filled, so always terminated
  uint32_t wealthlevel = 0;
  uint32_t wealthstar = 0;
  uint32_t playcount = 0;  // player ticks the effect lasts, written by Play
  uint32_t reserved = 0;   // the scene-message panel's own copies count written items here
};
