// The gifts' pictures: one drawn icon per gift (its motif from its name, its colours from its
// price tier) at every size the room shows it, and the effect that plays the same icon large.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/art/motif.h"

namespace art {

struct GiftLook {
  std::string name;  // UTF-8; empty for a gift the shipped lists do not name
  int price;         // coins
  Motif motif;
  int tier;  // 0 (cheapest) to 4
};

// What the gift with `id` looks like: the names and prices the shipped lists give, and for the rest
// a motif and a tier that neighbours do not share.
GiftLook LookOfGift(int id);
int TierOfPrice(int price);

// Draws gift `id` on its tier's soft glow, centred in a square of `size`; `phase` (0..1) bobs
// and sparkles it for animated pictures.
void DrawGift(Sketch& s, int id, double cx, double cy, double size, double phase = 0);

std::vector<uint8_t> GiftIconPng(int id, int size);
std::vector<uint8_t> GiftIconGif(int id, int size, int frames);
// The effect strip: `frames` cells of width x height side by side; the icon scales in with a glow,
// then pulses while sparks fly out.
std::vector<uint8_t> GiftEffectStrip(int id, int width, int height, int frames);

// The effect's tier background: a ring of beads in the tier's colours turning over the frames.
std::vector<uint8_t> TierRingStrip(int tier, int width, int height, int frames);
// The count's medallion ("×10" and the like), pulsing over the frames.
std::vector<uint8_t> CountMedalStrip(const std::string& utf8, int width, int height, int frames);

}  // namespace art
