/*
 * Draws small badges and hands each back as PNG bytes. A badge function makes its own Sketch of
 * the asked size, picks a base colour from the level or rank, paints the shape, adds its mark or
 * text on top and ends with Png(), so nothing is shared between calls. Shapes come either from
 * Sketch's own Panel or from a cairo path that is laid down first and then shaded by ShadePath.
 * Most measures are fractions of the size, so the same drawing serves several sizes.
 */
#include "tools/art/badge_art.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/paths.h"

namespace art {

namespace {

// Starts and ends at the middle of the top edge, running down the right side to the bottom tip and
// back up the left. The left curves mirror the right ones, so a change to one side needs the same
// change on the other.
void ShieldPath(cairo_t* cr, double x, double y, double w, double h) {
  cairo_new_path(cr);
  cairo_move_to(cr, x + w / 2, y);
  cairo_curve_to(cr, x + w * 0.7, y + h * 0.08, x + w * 0.85, y + h * 0.1, x + w, y + h * 0.12);
  cairo_curve_to(cr, x + w, y + h * 0.55, x + w * 0.85, y + h * 0.8, x + w / 2, y + h);
  cairo_curve_to(cr, x + w * 0.15, y + h * 0.8, x, y + h * 0.55, x, y + h * 0.12);
  cairo_curve_to(cr, x + w * 0.15, y + h * 0.1, x + w * 0.3, y + h * 0.08, x + w / 2, y);
  cairo_close_path(cr);
}

// Works on the current path, which the caller must have laid down, and leaves none behind. The
// gradient runs from y0 to y1 in the caller's coordinates, lighter at the top.
void ShadePath(cairo_t* cr, Rgba c, double y0, double y1) {
  const Rgba top = c.Lighter(0.4), bottom = c.Darker(0.15), rim = c.Darker(0.45);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, g);
  // Keeps the path, as the rim is stroked along the same outline.
  cairo_fill_preserve(cr);
  // The context holds its own reference to the gradient, so ours can go here.
  cairo_pattern_destroy(g);
  cairo_set_source_rgb(cr, rim.r, rim.g, rim.b);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// Gold, silver and bronze for the first three ranks; a cool slate for the rest.
Rgba RankColour(int rank) {
  switch (rank) {
    case 1: return {0.98, 0.72, 0.1};
    case 2: return {0.62, 0.68, 0.78};
    case 3: return {0.8, 0.48, 0.24};
    default: return {0.36, 0.45, 0.66};
  }
}

}  // namespace

Rgba BandColour(int level, int top) {
  if (level <= 0) return {0.55, 0.55, 0.6};
  static const Rgba kBands[] = {
      {0.2, 0.7, 0.36}, {0.18, 0.52, 0.9}, {0.58, 0.3, 0.9}, {0.96, 0.55, 0.1}, {0.9, 0.18, 0.22}};
  // Multiplies before the whole-number division, or levels up to `top` would all land in band 0.
  // Of 28 levels, level 6 gives 25 / 28 = 0, level 7 gives 30 / 28 = 1 and level 28 gives 135 / 28
  // = 4. Levels beyond `top` stay in the last band.
  const int band = std::min(4, (level - 1) * 5 / std::max(1, top));
  return kBands[band];
}

void BadgeText(Sketch& s, const std::string& text, double x, double y, double w, double h, double px) {
  s.Text(text, x, y, w, h, px, {1, 1, 1}, true, Align::kCenter, true);
}

std::vector<uint8_t> WealthBadge(int level, int width, int height) {
  Sketch s(width, height);
  cairo_t* cr = s.cr();
  const Rgba c = BandColour(level, 28);
  s.Panel(0, 0, width, height, height / 2.0, c.Lighter(0.35), c.Darker(0.15));
  // A gem at the left end, then the level.
  const double gx = height / 2.0 + 1, gy = height / 2.0, gr = height * 0.32;
  cairo_move_to(cr, gx, gy - gr);
  cairo_line_to(cr, gx + gr, gy);
  cairo_line_to(cr, gx, gy + gr);
  cairo_line_to(cr, gx - gr, gy);
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
  cairo_fill(cr);
  // Text starts right of the gem: at height 20 the gem's right tip is at 17.4 and the text box
  // begins at 19.
  const double textX = height - 1;
  BadgeText(s, "Lv" + std::to_string(level), textX, 0, width - textX - 1, height, height * 0.68);
  return s.Png();
}

std::vector<uint8_t> GuardSymbol(int level, int size) {
  Sketch s(size, size);
  cairo_t* cr = s.cr();
  // Level 0 gets its own pink, since BandColour would answer grey for it.
  const Rgba c = level == 0 ? Rgba{0.95, 0.35, 0.55} : BandColour(level, 16);
  ShieldPath(cr, 1.5, 1.5, size - 3, size - 3);
  ShadePath(cr, c, 0, size);
  // A crown on the shield: plain for the guard mode, with more points as the level rises.
  const double cx = size / 2.0, w = size * 0.52, top = size * 0.3, base = size * 0.62;
  // At size 100 the crown spans x 24 to 76, with its base at y 62, outer points at 30, valleys at
  // 44.4 and the middle point at 26.
  cairo_move_to(cr, cx - w / 2, base);
  cairo_line_to(cr, cx - w / 2, top);
  cairo_line_to(cr, cx - w / 4, top + (base - top) * 0.45);
  cairo_line_to(cr, cx, top - size * 0.04);
  cairo_line_to(cr, cx + w / 4, top + (base - top) * 0.45);
  cairo_line_to(cr, cx + w / 2, top);
  cairo_line_to(cr, cx + w / 2, base);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 1, 0.95, 0.7);
  cairo_fill(cr);
  // The dot sits below the crown's base, still within the shield.
  if (level > 8) s.Circle(cx, size * 0.76, size * 0.07, {1, 1, 1});
  return s.Png();
}

std::vector<uint8_t> GuardNumber(int level, int size) {
  Sketch s(size, size);
  const Rgba c = BandColour(level, 18);
  s.Panel(1, 1, size - 2, size - 2, size * 0.3, c.Lighter(0.35), c.Darker(0.15));
  // Two digits get smaller type to fit the same square.
  BadgeText(s, std::to_string(level), 0, 0, size, size, level >= 10 ? size * 0.6 : size * 0.68);
  return s.Png();
}

std::vector<uint8_t> RankFlag(int rank, int width, int height) {
  Sketch s(width, height);
  cairo_t* cr = s.cr();
  const Rgba c = RankColour(rank);
  // A pennant: a notch at its right end.
  cairo_move_to(cr, 0.5, 0.5);
  // Half-pixel coordinates let the one-pixel rim fill whole pixels on the straight edges instead
  // of blurring over two.
  cairo_line_to(cr, width - 0.5, 0.5);
  cairo_line_to(cr, width - height * 0.35, height / 2.0);
  cairo_line_to(cr, width - 0.5, height - 0.5);
  cairo_line_to(cr, 0.5, height - 0.5);
  cairo_close_path(cr);
  ShadePath(cr, c, 0, height);
  // The text box stops short of the right end, so the word is centred on the body and not on the
  // notch.
  BadgeText(s, "NO." + std::to_string(rank), 0, 0, width - height * 0.3, height, height * 0.66);
  return s.Png();
}

std::vector<uint8_t> RankNumber(int rank, int size) {
  Sketch s(size, size);
  const Rgba c = RankColour(rank);
  cairo_t* cr = s.cr();
  // The radius stops a pixel short of the edge, leaving room for the outer half of the rim.
  cairo_arc(cr, size / 2.0, size / 2.0, size / 2.0 - 1, 0, 2 * M_PI);
  ShadePath(cr, c, 0, size);
  BadgeText(s, std::to_string(rank), 0, 0, size, size, rank >= 10 ? size * 0.55 : size * 0.68);
  return s.Png();
}

std::vector<uint8_t> SystemBadge(int width, int height) {
  Sketch s(width, height);
  const Rgba c{0.98, 0.36, 0.5};
  s.Panel(0, 0, width, height, height * 0.35, c.Lighter(0.3), c.Darker(0.1));
  // On a solid pill the word reads better without the rim.
  s.Text(U8(u8"系统"), 0, 0, width, height, height * 0.7, {1, 1, 1}, true);
  return s.Png();
}

std::vector<uint8_t> CouponBadge(int size) {
  Sketch s(size, size);
  cairo_t* cr = s.cr();
  const Rgba c{0.95, 0.45, 0.12};
  const double m = size * 0.08, r = size * 0.14;
  // The group keeps the erasing below to the ticket alone.
  cairo_push_group(cr);  // a ticket with notches cut at its sides
  platform::gfx::AddRoundedRectPath(cr, m, m + size * 0.1, size - 2 * m, size - 2 * m - size * 0.2, r * 0.6);
  ShadePath(cr, c, 0, size);
  // Erases by the source's alpha; ShadePath leaves an opaque colour set, so the notches become
  // fully clear.
  cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
  cairo_arc(cr, m, size / 2.0, r, 0, 2 * M_PI);
  // Without a new sub-path a line would join the first circle to the second.
  cairo_new_sub_path(cr);
  cairo_arc(cr, size - m, size / 2.0, r, 0, 2 * M_PI);
  cairo_fill(cr);
  // Popping the group also restores the operator saved at the push, so the paint below draws
  // normally.
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
  BadgeText(s, U8(u8"券"), 0, 0, size, size, size * 0.6);
  return s.Png();
}

}  // namespace art
