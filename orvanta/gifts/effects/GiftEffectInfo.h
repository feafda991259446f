// The record of one gift to animate over the room, as the gift player queues it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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

// How an item's effect strip is laid out and played: where it stands on the overlay, its frame
// size and count, and the frames it loops over while the effect lasts (0, 0: none).
struct GiftSceneGeometry {
  uint32_t offx = 0, offy = 0;
  uint32_t PicNum = 0;
  uint32_t width = 0, hight = 0;
  uint32_t cicleBegin = 0, cicleEnd = 0;
};

// What the drop rules and the gift player ask of the gift catalogue, which the room keeps.
class IGiftCatalogue {
 public:
  virtual ~IGiftCatalogue() = default;
  // False for an item the catalogue does not hold.
  virtual bool FindItemPrice(uint32_t itemId, uint32_t* price) const = 0;
  virtual uint32_t GetPlayPicCount(uint32_t itemId, uint32_t quantity) const = 0;
  // False for an item the catalogue does not hold.
  virtual bool FindSceneGeometry(uint32_t /*itemId*/, GiftSceneGeometry* /*geometry*/) const { return false; }
  virtual std::u16string GetSceneName(uint32_t /*itemId*/) const { return u"礼物"; }
};
// Null: no item is known and every gift is dropped for want of a play count.
void SetGiftCatalogue(const IGiftCatalogue* catalogue);
const IGiftCatalogue* GetGiftCatalogue();

// Where Play hands a gift that passes the drop rules instead of the overlay's gift player: tests of
// the producers record them here. Null (the default): the overlay plays them.
using GiftEffectPlayer = std::function<void(const GiftEffectInfo&)>;
void SetGiftEffectPlayer(GiftEffectPlayer player);
