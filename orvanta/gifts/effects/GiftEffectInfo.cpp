/*
 * Decides whether a gift is animated and for how long, then passes the record to the installed
 * callback or else to the overlay's player. The catalogue is borrowed, so it must outlive its use
 * here or be replaced first.
 */
#include "orvanta/gifts/effects/GiftEffectInfo.h"

#include <utility>

#include "orvanta/gifts/effects/EffectPlayWnd.h"

namespace {

const IGiftCatalogue* g_catalogue = nullptr;

// A local static is built on first use, so setting the player works even during static
// initialization.
GiftEffectPlayer& Player() {
  static GiftEffectPlayer player;
  return player;
}

}  // namespace

void SetGiftCatalogue(const IGiftCatalogue* catalogue) {
  g_catalogue = catalogue;
}
const IGiftCatalogue* GetGiftCatalogue() {
  return g_catalogue;
}
void SetGiftEffectPlayer(GiftEffectPlayer player) {
  Player() = std::move(player);
}

void GiftEffectInfo::Play() {
  if (showeffects == 1) return;
  // The product is taken in 64 bits, so a high price cannot wrap below 100: nine at price 11 make
  // 99 and are dropped, nine at 12 pass.
  uint32_t price = 0;
  // Small cheap gifts play nothing; an item the catalogue does not hold passes this test.
  if (itemnum < 10 && g_catalogue && g_catalogue->FindItemPrice(itemid, &price) &&
      uint64_t{price} * itemnum < 100)
    return;
  if (itemid == 151 && itemnum < 100) return;
  playcount = g_catalogue ? g_catalogue->GetPlayPicCount(itemid, itemnum) : 0;
  if (playcount == 0) return;
  if (Player()) {
    Player()(*this);
    return;
  }
  EnsureEffectPlayWnd();
  if (g_pEffectPlayWnd && g_pEffectPlayWnd->GetSafeHwnd()) g_pEffectPlayWnd->GetGiftPlayer().AddEffect(*this);
}
