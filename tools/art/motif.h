// The gift pictures' shapes: a small set of motifs drawn in one flat, rounded style, each in the
// colours of a price tier, so a gift reads the same at 32 px in a chat line and at 160 px in its
// effect.
#pragma once

#include <cairo.h>

#include <string>

#include "tools/art/sketch.h"

namespace art {

enum class Motif {
  kFlower,
  kHeart,
  kRing,
  kKiss,
  kCake,
  kStar,
  kCrown,
  kCar,
  kRocket,
  kBoat,
  kCastle,
  kMoon,
  kSun,
  kLollipop,
  kClap,
  kGiftBox,
  kDiamond,
  kBalloon,
  kCount
};

// The motif a gift's name asks for (UTF-8); `fallback` where no word of the name is known.
Motif MotifForName(const std::string& utf8, Motif fallback);

// The colours of a price tier: `main` fills the motif, `glow` lies behind it.
struct Palette {
  Rgba main, dark, light, glow;
};
Palette TierPalette(int tier);

// Draws `motif` centred on (cx, cy) within a square of `size`.
void DrawMotif(cairo_t* cr, Motif motif, double cx, double cy, double size, const Palette& palette);

}  // namespace art
