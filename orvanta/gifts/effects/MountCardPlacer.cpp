/*
 * Computes the card's rectangle for one frame from its arguments alone, holding no state between
 * calls.
 */
#include "orvanta/gifts/effects/MountCardPlacer.h"

namespace {
constexpr int kOutOfSight = 4000;  // past any form's right edge
}

MountCardPlace CMountCardPlacer::Place(const RECT& c, const RECT& f, SIZE card, int frame, int frameCount,
                                       uint32_t mountId) {
  MountCardPlace place{{}, false};
  int x = f.left + ((f.right - f.left) - card.cx) / 2;
  if (frameCount >= 10) {
    place.show = frame > 3;
    const bool slides = mountId != 1000 && mountId != 1002 && mountId != 1003;
    if (frame > frameCount - 5 && slides) {
      // With 20 frames and the card 400 px from the form's left edge, frames 16 to 19 put it at
      // 300, 200, 100 and 0; frame 20 sends it out of sight.
      if (frame <= frameCount - 1)
        x = f.left + ((x - f.left) * (frameCount - frame - 1)) / 4;
      else
        x = f.right + kOutOfSight;
    }
  }
  if (mountId == 1003) x -= 15;
  // The card's top lands 60 px above the control's bottom, whatever its height.
  int bottom = c.bottom - 60 + card.cy;
  if (mountId == 18) bottom -= 140;
  if (mountId == 20 || mountId == 1002 || mountId == 1003) bottom -= 150;
  if (mountId == 1001) bottom -= 200;
  place.rect = RECT{x, bottom - card.cy, x + card.cx, bottom};
  return place;
}
