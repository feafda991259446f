// The record of one gift to animate over the room, as the gift player queues it.
#pragma once

#include <cstdint>
#include <functional>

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

// What the drop rules ask of the gift catalogue, which the room keeps.
class IGiftCatalogue {
 public:
  virtual ~IGiftCatalogue() = default;
  // False for an item the catalogue does not hold.
  virtual bool FindItemPrice(uint32_t itemId, uint32_t* price) const = 0;
  virtual uint32_t GetPlayPicCount(uint32_t itemId, uint32_t quantity) const = 0;
};
// Null: no item is known and every gift is dropped for want of a play count.
void SetGiftCatalogue(const IGiftCatalogue* catalogue);
const IGiftCatalogue* GetGiftCatalogue();

// Where Play hands a gift that passes the drop rules: the overlay's gift player once it is built;
// until then nobody, and tests record them.
using GiftEffectPlayer = std::function<void(const GiftEffectInfo&)>;
void SetGiftEffectPlayer(GiftEffectPlayer player);
