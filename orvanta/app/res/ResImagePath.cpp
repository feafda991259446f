/*
 * Turns an image type and an index into a resource name by way of a constant table.
 * GetResImagePath walks the rows, takes the first with the wanted type and prints the index into
 * its format, while ResImagePathTable hands out a view of the same rows. The table is constant and
 * lives as long as the program, so both can be called from several threads without a lock and the
 * view stays valid.
 */
#include "orvanta/app/res/ResImagePath.h"

#include <cstdio>

namespace {

// The types have gaps, so a row is found by its number and not by its position. A format may hold
// one "%d" at most and no other conversion, because a single int is all that snprintf gets. A
// second row with a type already listed would not be reached.
constexpr ResImagePathRow kRows[] = {
    {1, "syspng\\sys_tips.png"},
    {2, "syspng\\sys_tips_hairycrab.png"},
    {3, "syspng\\circle_%d.png"},
    {20, "sysgif\\enterwaiting.gif"},
    {75, "collectsalary\\fire.png"},
    {93, "syspng\\takephone.png"},
    {101, "channelscene\\scenepng\\big\\scene_%d.png"},
    {102, "channelscene\\scenesmallgif\\scene_%d.gif"},
    {103, "channelscene\\scenegif\\scene_%d.gif"},
    {104, "channelscene\\scene\\scene_%d.png"},
    {105, "channelscene\\scene\\scene_%d_sp.png"},
    {106, "publicscene\\scene_effect\\other_effect\\effect_bg_level%d.png"},
    {107, "publicscene\\scene_effect\\other_effect\\luck_star.png"},
    {108, "publicscene\\scene_effect\\other_effect\\special_effect_%d.png"},
    {109, "publicscene\\scene_effect\\other_effect\\common_num_effect.png"},
    {110, "publicscene\\scene_effect\\other_effect\\text_show_back.png"},
    {112, "publicscene\\scene_png\\atmosphere_%d.png"},
    {113, "publicscene\\scene_effect\\atmosphere_hairycrab.png"},
    {114, "publicscene\\scene_effect\\other_effect\\fireworks_white.png"},
    {115, "publicscene\\scene_effect\\other_effect\\fireworks_golden.png"},
    {116, "publicscene\\scene_effect\\other_effect\\fireworks_violet.png"},
    {117, "publicscene\\scene_effect\\other_effect\\yanhua\\fireworks_big.png"},
    {118, "publicscene\\scene_effect\\other_effect\\yanhua\\fireworks_small.png"},
    {119, "channelscene\\scenepng\\small\\scene_%d.png"},
    {120, "guard\\symbol\\%d.png"},
    {121, "guard\\number\\%d.png"},
    {125, "comsumer_rank\\rankflag_%d.png"},
    {126, "comsumer_rank\\rankno_%d.png"},
    {127, "channelscene\\scene\\scene_120_%d.png"},
    {200, "newyear\\godwealthc\\%d.png"},
    {201, "guard\\enterscene\\manhorselv1_%d.png"},
    {202, "guard\\enterscene\\manhorselv2\\manhorselv2_%d.png"},
    {203, "giftshop\\enterscene\\mini\\%d.png"},
    {204, "giftshop\\enterscene\\smart\\%d.png"},
    {205, "giftshop\\enterscene\\760li\\%d.png"},
    {206, "giftshop\\enterscene\\lp750\\%d.png"},
    {207, "giftshop\\enterscene\\bicycle\\%d.png"},
    {208, "giftshop\\enterscene\\rollsroyce\\%d.png"},
    {209, "giftshop\\enterscene\\seldreindeer\\seld_reindeer_%d.png"},
    {210, "guard\\enterscene\\guardhead\\activateback\\f%d.png"},
    {211, "guard\\enterscene\\guardhead\\activatehead\\k%d.png"},
    {212, "giftshop\\enterscene\\chicken\\%d.png"},
    {213, "giftshop\\enterscene\\dog\\%d.png"},
    {214, "giftshop\\enterscene\\pig\\%d.png"},
    {215, "giftshop\\enterscene\\mouse\\%d.png"},
    {216, "giftshop\\enterscene\\trival\\%d.png"},
    {217, "giftshop\\enterscene\\rabbit\\%d.png"},
    {218, "giftshop\\enterscene\\cattle\\%d.png"},
    {219, "giftshop\\enterscene\\horse\\%d.png"},
    {220, "giftshop\\enterscene\\sheep\\%d.png"},
    {221, "giftshop\\enterscene\\wukong\\%d.png"},
    {300, "rcpackage\\png_45x45\\package_%d.png"},
    {301, "rcpackage\\tips_65x65\\package_%d.gif"},
    {350, "fulinmen\\fudai\\fulinmen_%d.png"},
};

}  // namespace

std::span<const ResImagePathRow> ResImagePathTable() {
  return kRows;
}

std::string GetResImagePath(int type, uint16_t index) {
  for (const ResImagePathRow& row : kRows) {
    if (row.type != type) continue;
    char name[260];
    // Type 101 with index 7 gives "channelscene\scenepng\big\scene_7.png". A format without "%d",
    // such as that of type 1, leaves the argument unused, which printf allows. The index has five
    // digits at most, so the names stay well below the 260 characters of the buffer.
    snprintf(name, sizeof name, row.format, static_cast<int>(index));
    return name;
  }
  return {};
}
