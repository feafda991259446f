// Badges and symbols: wealth levels, guard symbols and levels, rank flags and numbers, the chat's
// system badge. One family: a rounded shape shaded in its band's colour, its number or word in
// bold white with a dark rim, sized to read at 100 %.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/art/sketch.h"

namespace art {

// The colour of a level's band: `level` of `top` levels, in five bands from green to red.
Rgba BandColour(int level, int top);

std::vector<uint8_t> WealthBadge(int level, int width, int height);
// Guard symbol: a shield; `level` 0 is the guard mode's plain one.
std::vector<uint8_t> GuardSymbol(int level, int size);
std::vector<uint8_t> GuardNumber(int level, int size);
std::vector<uint8_t> RankFlag(int rank, int width, int height);
std::vector<uint8_t> RankNumber(int rank, int size);
// The chat's system badge, reading "系统".
std::vector<uint8_t> SystemBadge(int width, int height);
// The coupon mark of the hairy-crab notice.
std::vector<uint8_t> CouponBadge(int size);

// A number in bold white with a dark rim, centred in the box.
void BadgeText(Sketch& s, const std::string& text, double x, double y, double w, double h, double px);

}  // namespace art
