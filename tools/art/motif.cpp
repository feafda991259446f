/*
 * Picks a motif for a gift name by searching it for known words, and paints motifs as cairo vector
 * shapes in a price tier's colours. Each painter works in a box of about 100 units around the
 * origin, with y growing downward; DrawMotif moves and scales the context so that this box lands
 * on the wanted square. A painter builds a path, then hands it to Shade, Flat or a plain fill or
 * stroke, which uses it up and leaves an empty path for the next shape. Later shapes cover earlier
 * ones, so the order of the calls is the stacking order.
 */
#include "tools/art/motif.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace art {

namespace {

// Changes only the source colour, so it may be called between building a path and painting it.
void Set(cairo_t* cr, Rgba c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Fills the current path with the tier's shading (light top, dark bottom) and outlines it.
void Shade(cairo_t* cr, const Palette& p, double top = -45, double bottom = 45) {
  // The gradient runs in the coordinates in force here, so top and bottom should match the shape's
  // own y range. Past either end cairo goes on with the end colour.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, top, 0, bottom);
  cairo_pattern_add_color_stop_rgb(g, 0, p.light.r, p.light.g, p.light.b);
  cairo_pattern_add_color_stop_rgb(g, 0.55, p.main.r, p.main.g, p.main.b);
  cairo_pattern_add_color_stop_rgb(g, 1, p.dark.r, p.dark.g, p.dark.b);
  cairo_set_source(cr, g);
  // The fill keeps the path because the outline below strokes the same one.
  cairo_fill_preserve(cr);
  // The context holds its own reference to the pattern by now, so this drops only ours; without it
  // every shape would leak a gradient.
  cairo_pattern_destroy(g);
  Set(cr, p.dark.Darker(0.35));
  cairo_set_line_width(cr, 3);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Stroking without preserve empties the path, which the next shape relies on. Half of the 3-unit
  // line falls outside the shape, so the picture grows by 1.5 units on each side.
  cairo_stroke(cr);
}

// Like Shade but with one fill colour and a chosen outline. It too consumes the path, and an open
// path is closed for the fill only, not for the outline.
void Flat(cairo_t* cr, Rgba fill, Rgba outline, double width = 3) {
  Set(cr, fill);
  cairo_fill_preserve(cr);
  Set(cr, outline);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// Only adds a circle to the path; the caller paints it. The new sub-path stops cairo_arc from
// drawing a line from the current point to the circle's start, so several discs can share one
// path.
void Disc(cairo_t* cr, double x, double y, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
}

// Paints a translucent white ellipse with radii rx and ry. The path must be empty on entry, since
// the fill would also whiten whatever was pending.
void Shine(cairo_t* cr, double x, double y, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, rx, ry);
  Disc(cr, 0, 0, 1);
  // Path points already added keep their place when the matrix is restored, so the unit circle
  // stays an ellipse while the caller's scale comes back.
  cairo_restore(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
  cairo_fill(cr);
}

// Starts at the bottom tip, climbs the left lobe to the notch and comes back down the mirrored
// right lobe. With s = 1.15 the tip lies at y = 43.7 and the notch at -25.3.
void HeartPath(cairo_t* cr, double s) {
  cairo_move_to(cr, 0, 38 * s);
  cairo_curve_to(cr, -52 * s, 2 * s, -40 * s, -48 * s, 0, -22 * s);
  cairo_curve_to(cr, 40 * s, -48 * s, 52 * s, 2 * s, 0, 38 * s);
  cairo_close_path(cr);
}

// Places 2 * points corners, alternating between the two radii and starting straight up; five
// points give a corner every 36 degrees. There must be no current point on entry, because only
// then does the first line_to act as a move_to.
void StarPath(cairo_t* cr, double outer, double inner, int points) {
  for (int i = 0; i < points * 2; ++i) {
    const double r = i % 2 ? inner : outer, a = -M_PI / 2 + i * M_PI / points;
    cairo_line_to(cr, r * std::cos(a), r * std::sin(a));
  }
  cairo_close_path(cr);
}

// Painted from back to front: stem, leaf, five petals, then the yellow centre over the petals'
// inner ends.
void Flower(cairo_t* cr, const Palette& p) {
  const Rgba leaf{0.22, 0.62, 0.3};
  cairo_move_to(cr, 0, 10);  // stem and leaf
  cairo_curve_to(cr, -4, 25, 4, 35, 0, 46);
  Set(cr, leaf.Darker(0.2));
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  cairo_move_to(cr, 0, 32);
  cairo_curve_to(cr, 14, 18, 28, 24, 30, 28);
  cairo_curve_to(cr, 20, 38, 8, 38, 0, 32);
  Flat(cr, leaf, leaf.Darker(0.4));
  // The petals sit 72 degrees apart, 18 units from (0, -8), the first pointing up. Rotating before
  // scaling puts the longer axis, 1.2 * 15 = 18 units, along the radius.
  for (int i = 0; i < 5; ++i) {  // petals
    const double a = -M_PI / 2 + i * 2 * M_PI / 5;
    cairo_save(cr);
    cairo_translate(cr, std::cos(a) * 18, -8 + std::sin(a) * 18);
    cairo_rotate(cr, a);
    cairo_scale(cr, 1.2, 0.95);
    Disc(cr, 0, 0, 15);
    // Restored before shading, so all five petals share one vertical gradient and their outlines
    // are not stretched.
    cairo_restore(cr);
    Shade(cr, p, -40, 20);
  }
  Disc(cr, 0, -8, 11);
  Flat(cr, {1.0, 0.85, 0.3}, {0.75, 0.5, 0.1});
}

void Heart(cairo_t* cr, const Palette& p) {
  HeartPath(cr, 1.15);
  Shade(cr, p);
  Shine(cr, -18, -16, 9, 6);
}

// The band comes first so that the stone covers its top.
void Ring(cairo_t* cr, const Palette& p) {
  const Rgba gold{1.0, 0.8, 0.3};
  Disc(cr, 0, 14, 28);
  Set(cr, gold.Darker(0.45));
  cairo_set_line_width(cr, 13);
  // The path is kept for a second, narrower stroke: 13 units dark under 8 units of gold leaves a
  // 2.5-unit rim on each side.
  cairo_stroke_preserve(cr);
  Set(cr, gold);
  cairo_set_line_width(cr, 8);
  cairo_stroke(cr);
  cairo_move_to(cr, -18, -22);  // the stone, cut
  cairo_line_to(cr, -10, -36);
  cairo_line_to(cr, 10, -36);
  cairo_line_to(cr, 18, -22);
  cairo_line_to(cr, 0, -6);
  cairo_close_path(cr);
  Shade(cr, p, -36, -6);
  // The facet lines are separate sub-paths gathered into one stroke, so the translucent white does
  // not build up where they meet.
  cairo_move_to(cr, -18, -22);
  cairo_line_to(cr, 18, -22);
  cairo_move_to(cr, -6, -36);
  cairo_line_to(cr, -8, -22);
  cairo_line_to(cr, 0, -6);
  cairo_move_to(cr, 6, -36);
  cairo_line_to(cr, 8, -22);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

void Kiss(cairo_t* cr, const Palette& p) {
  cairo_move_to(cr, -42, 0);  // upper lip
  cairo_curve_to(cr, -30, -20, -14, -26, 0, -12);
  cairo_curve_to(cr, 14, -26, 30, -20, 42, 0);
  cairo_curve_to(cr, 20, -2, -20, -2, -42, 0);
  cairo_close_path(cr);
  Shade(cr, p, -26, 4);
  cairo_move_to(cr, -42, 2);  // lower lip
  cairo_curve_to(cr, -20, 4, 20, 4, 42, 2);
  cairo_curve_to(cr, 30, 30, -30, 30, -42, 2);
  cairo_close_path(cr);
  Shade(cr, p, -4, 26);
  Shine(cr, -10, 13, 10, 4);
  // Only the path is built at 0.3 scale. The restore comes before Flat, so the little heart's
  // outline is 1.5 full units and not 0.45.
  cairo_save(cr);
  cairo_translate(cr, 30, -30);
  cairo_scale(cr, 0.3, 0.3);
  HeartPath(cr, 1);
  cairo_restore(cr);
  Flat(cr, p.light, p.dark, 1.5);
}

void Cake(cairo_t* cr, const Palette& p) {
  const Rgba cream{1.0, 0.96, 0.9};
  cairo_rectangle(cr, -36, 4, 72, 34);  // lower tier
  Shade(cr, p, 4, 38);
  cairo_rectangle(cr, -24, -18, 48, 22);  // upper tier
  Shade(cr, p, -18, 4);
  // Runs after both tiers are painted, so the lower icing also covers the seam where the upper
  // tier stands.
  for (double y : {4.0, -18.0}) {  // icing
    const double half = y > 0 ? 36 : 24;
    cairo_move_to(cr, -half, y);
    // Each drip is 12 units wide and ends on the top edge again. For half = 36, x runs from -36 to
    // 24, which makes six drips ending at the right edge; half = 24 gives four. A new half should
    // stay a multiple of 6 to end flush.
    for (double x = -half; x < half - 1; x += 12)
      cairo_curve_to(cr, x + 2, y + 10, x + 10, y + 10, x + 12, y);
    cairo_close_path(cr);
    Flat(cr, cream, cream.Darker(0.3), 1.5);
  }
  // Candles stand at x = -12, 0 and 12, their feet on the upper tier's top at y = -18.
  for (int i = -1; i <= 1; ++i) {  // candles with flames
    cairo_rectangle(cr, i * 12 - 2.5, -34, 5, 16);
    Flat(cr, {1, 1, 1}, {0.6, 0.6, 0.6}, 1.5);
    cairo_move_to(cr, i * 12, -46);
    cairo_curve_to(cr, i * 12 + 6, -40, i * 12 + 3, -35, i * 12, -35);
    cairo_curve_to(cr, i * 12 - 3, -35, i * 12 - 6, -40, i * 12, -46);
    Flat(cr, {1.0, 0.7, 0.15}, {0.9, 0.4, 0.1}, 1);
  }
}

void Star(cairo_t* cr, const Palette& p) {
  // StarPath opens with a line_to, so a leftover current point would be joined to the star.
  cairo_new_path(cr);
  StarPath(cr, 46, 20, 5);
  Shade(cr, p);
  Shine(cr, -8, -12, 7, 4);
}

void Crown(cairo_t* cr, const Palette& p) {
  cairo_move_to(cr, -40, 30);
  cairo_line_to(cr, -44, -22);
  cairo_line_to(cr, -20, 0);
  cairo_line_to(cr, 0, -34);
  cairo_line_to(cr, 20, 0);
  cairo_line_to(cr, 44, -22);
  cairo_line_to(cr, 40, 30);
  cairo_close_path(cr);
  Shade(cr, p, -34, 30);
  cairo_rectangle(cr, -40, 22, 80, 12);
  Shade(cr, p, 22, 34);
  for (int i = -1; i <= 1; ++i) {
    Disc(cr, i * 22, 12, 5);
    Flat(cr, i == 0 ? Rgba{0.9, 0.15, 0.3} : Rgba{0.2, 0.6, 0.95}, {1, 1, 1}, 1.5);
  }
  // The beads sit two units above the crown's three peaks: y = -36 over the middle one at -34, and
  // -24 over the outer ones at -22.
  for (double x : {-44.0, 0.0, 44.0}) {
    Disc(cr, x, x == 0 ? -36 : -24, 5);
    Flat(cr, p.light, p.dark, 1.5);
  }
}

void Car(cairo_t* cr, const Palette& p) {
  cairo_move_to(cr, -46, 18);
  cairo_line_to(cr, -46, 2);
  cairo_curve_to(cr, -44, -6, -36, -8, -26, -9);
  cairo_line_to(cr, -14, -26);
  cairo_line_to(cr, 16, -26);
  cairo_line_to(cr, 30, -9);
  cairo_curve_to(cr, 42, -8, 47, -2, 47, 8);
  cairo_line_to(cr, 46, 18);
  cairo_close_path(cr);
  Shade(cr, p, -26, 18);
  // Both windows are closed sub-paths of one path, so a single Flat fills and outlines them
  // together.
  cairo_move_to(cr, -20, -9);  // windows
  cairo_line_to(cr, -11, -21);
  cairo_line_to(cr, -1, -21);
  cairo_line_to(cr, -1, -9);
  cairo_close_path(cr);
  cairo_move_to(cr, 3, -9);
  cairo_line_to(cr, 3, -21);
  cairo_line_to(cr, 14, -21);
  cairo_line_to(cr, 23, -9);
  cairo_close_path(cr);
  Flat(cr, {0.75, 0.9, 1.0}, p.dark.Darker(0.3), 1.5);
  // The wheels are centred on the body's lower edge at y = 18 and painted after it, so they
  // overlap it.
  for (double x : {-26.0, 27.0}) {
    Disc(cr, x, 18, 11);
    Flat(cr, {0.15, 0.15, 0.18}, {0.05, 0.05, 0.05}, 2);
    Disc(cr, x, 18, 4.5);
    Set(cr, {0.8, 0.8, 0.85});
    cairo_fill(cr);
  }
  Disc(cr, 42, 2, 3);
  Set(cr, {1.0, 0.95, 0.6});
  cairo_fill(cr);
}

void Rocket(cairo_t* cr, const Palette& p) {
  cairo_move_to(cr, -8, 32);  // flame
  cairo_curve_to(cr, -10, 40, -4, 46, 0, 50);
  cairo_curve_to(cr, 4, 46, 10, 40, 8, 32);
  Flat(cr, {1.0, 0.6, 0.1}, {0.95, 0.3, 0.05}, 2);
  // Flame and fins come before the body, which hides their inner edges. The sign of side mirrors
  // one fin into the other.
  for (int side : {-1, 1}) {  // fins
    cairo_move_to(cr, side * 12, 8);
    cairo_line_to(cr, side * 28, 30);
    cairo_line_to(cr, side * 12, 28);
    cairo_close_path(cr);
    Flat(cr, p.dark, p.dark.Darker(0.35));
  }
  cairo_move_to(cr, 0, -48);  // body
  cairo_curve_to(cr, 18, -32, 16, 10, 12, 32);
  cairo_line_to(cr, -12, 32);
  cairo_curve_to(cr, -16, 10, -18, -32, 0, -48);
  cairo_close_path(cr);
  Flat(cr, {0.95, 0.95, 0.98}, {0.45, 0.45, 0.55});
  // Repeats the body's tip and is painted over it, so only the top 20 units carry the tier's
  // colours.
  cairo_move_to(cr, 0, -48);  // nose
  cairo_curve_to(cr, 8, -41, 12, -34, 13, -28);
  cairo_line_to(cr, -13, -28);
  cairo_curve_to(cr, -12, -34, -8, -41, 0, -48);
  Shade(cr, p, -48, -28);
  Disc(cr, 0, -8, 8);
  Flat(cr, {0.55, 0.8, 1.0}, p.dark, 3);
}

void Boat(cairo_t* cr, const Palette& p) {
  cairo_move_to(cr, -46, 8);  // hull
  cairo_line_to(cr, 46, 8);
  cairo_line_to(cr, 34, 30);
  cairo_line_to(cr, -36, 30);
  cairo_close_path(cr);
  Shade(cr, p, 8, 30);
  cairo_rectangle(cr, -26, -6, 44, 14);  // cabin
  Flat(cr, {1, 1, 1}, {0.5, 0.55, 0.65});
  for (int i = 0; i < 3; ++i) {
    cairo_rectangle(cr, -20 + i * 13, -2, 8, 6);
    Set(cr, {0.4, 0.7, 0.95});
    cairo_fill(cr);
  }
  cairo_move_to(cr, -2, -6);  // sail
  cairo_line_to(cr, -2, -44);
  cairo_line_to(cr, 26, -10);
  cairo_close_path(cr);
  Flat(cr, {1, 1, 1}, {0.55, 0.6, 0.7}, 2);
  cairo_move_to(cr, -48, 38);  // waves
  // Each curve is relative to the end of the one before: four waves of 24 units run from x = -48
  // to 48.
  for (int i = 0; i < 4; ++i) cairo_rel_curve_to(cr, 6, -6, 18, -6, 24, 0);
  cairo_set_source_rgba(cr, 0.3, 0.6, 0.95, 0.9);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
}

void Castle(cairo_t* cr, const Palette& p) {
  // Towers go first: their inner edges at x = -20 and 20 reach two units under the keep, so no gap
  // shows between them.
  for (int side : {-1, 1}) {  // towers
    cairo_rectangle(cr, side * 30 - 10, -16, 20, 56);
    Shade(cr, p, -16, 40);
    cairo_move_to(cr, side * 30 - 13, -16);
    cairo_line_to(cr, side * 30, -40);
    cairo_line_to(cr, side * 30 + 13, -16);
    cairo_close_path(cr);
    Flat(cr, {0.85, 0.25, 0.35}, {0.5, 0.1, 0.15});
  }
  cairo_rectangle(cr, -22, -4, 44, 44);  // keep
  Shade(cr, p, -4, 40);
  cairo_move_to(cr, -25, -4);
  cairo_line_to(cr, 0, -34);
  cairo_line_to(cr, 25, -4);
  cairo_close_path(cr);
  Flat(cr, {0.85, 0.25, 0.35}, {0.5, 0.1, 0.15});
  cairo_move_to(cr, 0, -34);  // flag
  cairo_line_to(cr, 0, -48);
  cairo_line_to(cr, 12, -44);
  cairo_line_to(cr, 0, -40);
  Set(cr, {1.0, 0.8, 0.2});
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_move_to(cr, -9, 40);  // gate
  cairo_line_to(cr, -9, 22);
  // From pi to 2 pi the arc passes over the top, as y grows downward. It starts exactly where the
  // left side ends, so here the arc is meant to join the path.
  cairo_arc(cr, 0, 22, 9, M_PI, 2 * M_PI);
  cairo_line_to(cr, 9, 40);
  cairo_close_path(cr);
  Flat(cr, p.dark.Darker(0.5), p.dark.Darker(0.6), 1);
}

void Moon(cairo_t* cr, const Palette& p) {
  // The group is a transparent layer of its own. Cutting directly on the target would also erase
  // the glow or whatever else already lies behind the moon.
  cairo_push_group(cr);  // a disc with a smaller one cut out of it
  Disc(cr, -4, 0, 40);
  Shade(cr, p, -40, 40);
  Disc(cr, 16, -12, 32);
  // This operator removes what is there in proportion to the source's alpha, so the black below
  // matters only for being opaque. Popping the group brings the former operator back, and the
  // paint then blends normally.
  cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_fill(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
  for (auto [x, y, r] : {std::tuple{28.0, 22.0, 8.0}, std::tuple{36.0, -32.0, 6.0}}) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Each sparkle needs an empty path, for StarPath's first line_to.
    cairo_new_path(cr);
    StarPath(cr, r, r * 0.35, 4);
    Set(cr, {1, 0.95, 0.6});
    cairo_fill(cr);
    cairo_restore(cr);
  }
}

void Sun(cairo_t* cr, const Palette& p) {
  const Rgba ray{1.0, 0.72, 0.15};
  // Twelve rays, 30 degrees apart, collect in one path. Their bases lie on radius 28, where the
  // disc painted next covers them.
  for (int i = 0; i < 12; ++i) {
    const double a = i * M_PI / 6;
    cairo_move_to(cr, std::cos(a - 0.14) * 28, std::sin(a - 0.14) * 28);
    cairo_line_to(cr, std::cos(a) * 47, std::sin(a) * 47);
    cairo_line_to(cr, std::cos(a + 0.14) * 28, std::sin(a + 0.14) * 28);
    cairo_close_path(cr);
  }
  Flat(cr, ray, ray.Darker(0.3), 1.5);
  Disc(cr, 0, 0, 28);
  // Only light and main are replaced. The dark colour stays the tier's, so the disc's lower edge
  // and outline still show it.
  Palette sun = p;
  sun.light = {1.0, 0.95, 0.55};
  sun.main = {1.0, 0.8, 0.2};
  Shade(cr, sun, -28, 28);
  Disc(cr, 0, 0, 31);  // the tier's ring
  Set(cr, p.main);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  Disc(cr, -9, -4, 3);
  Disc(cr, 9, -4, 3);
  Set(cr, {0.45, 0.25, 0.05});
  cairo_fill(cr);
  // Angles from 0.2 to 0.8 pi pass through straight down, which makes a smile. The fill above
  // emptied the path, so no line runs from the eyes to it.
  cairo_arc(cr, 0, 4, 11, 0.2 * M_PI, 0.8 * M_PI);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

void Lollipop(cairo_t* cr, const Palette& p) {
  cairo_move_to(cr, 0, 10);
  cairo_line_to(cr, 0, 48);
  Set(cr, {0.95, 0.92, 0.85});
  cairo_set_line_width(cr, 7);
  // The round cap stays set for the swirl too, until DrawMotif restores the state.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  Disc(cr, 0, -12, 32);
  Shade(cr, p, -44, 20);
  cairo_move_to(cr, 0, -12);  // the swirl
  // A spiral whose radius grows with the angle, over nearly three turns. The last step, a = 17.2,
  // gives r of about 29.2; with half the stroke's width that is 31.2, still inside the disc's 32.
  for (double a = 0; a < 5.5 * M_PI; a += 0.2) {
    const double r = a * 1.7;
    cairo_line_to(cr, std::cos(a) * r, -12 + std::sin(a) * r);
  }
  cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
}

void Clap(cairo_t* cr, const Palette& p) {
  const Rgba skin{1.0, 0.82, 0.62};
  // The hands tilt away from each other, so the wrists meet near the middle; the right one is
  // painted last and lies on top.
  for (int side : {-1, 1}) {
    cairo_save(cr);
    cairo_translate(cr, side * 12, 6);
    cairo_rotate(cr, side * 0.35);
    cairo_move_to(cr, -14, 36);
    cairo_line_to(cr, -16, -8);
    cairo_curve_to(cr, -16, -40, 16, -40, 16, -8);
    cairo_line_to(cr, 14, 36);
    cairo_close_path(cr);
    Flat(cr, skin, skin.Darker(0.45));
    for (int f = -1; f <= 1; ++f) {
      cairo_move_to(cr, f * 7, -24);
      cairo_line_to(cr, f * 7, -6);
    }
    Set(cr, skin.Darker(0.3));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_rectangle(cr, -15, 26, 30, 12);  // cuff in the tier's colour
    // Still in the tilted coordinates, so the cuff's gradient leans with the hand.
    Shade(cr, p, 26, 38);
    cairo_restore(cr);
  }
  for (int i = 0; i < 3; ++i) {  // the clap's lines
    const double a = -M_PI / 2 + (i - 1) * 0.5;
    cairo_move_to(cr, std::cos(a) * 38, -4 + std::sin(a) * 38);
    cairo_line_to(cr, std::cos(a) * 48, -4 + std::sin(a) * 48);
  }
  Set(cr, p.main);
  cairo_set_line_width(cr, 4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

void GiftBox(cairo_t* cr, const Palette& p) {
  const Rgba ribbon{1.0, 0.85, 0.3};
  cairo_rectangle(cr, -34, -8, 68, 46);
  Shade(cr, p, -8, 38);
  cairo_rectangle(cr, -40, -22, 80, 16);
  Shade(cr, p, -22, -6);
  cairo_rectangle(cr, -7, -22, 14, 60);
  Flat(cr, ribbon, ribbon.Darker(0.4), 1.5);
  // The loops are left open: the fill closes them by itself, while the outline leaves the short
  // gap along the lid bare.
  for (int side : {-1, 1}) {  // the bow
    cairo_move_to(cr, 0, -22);
    cairo_curve_to(cr, side * 10, -46, side * 34, -40, side * 4, -22);
    Flat(cr, ribbon, ribbon.Darker(0.4), 2);
  }
}

void Diamond(cairo_t* cr, const Palette& p) {
  cairo_move_to(cr, -42, -12);
  cairo_line_to(cr, -24, -34);
  cairo_line_to(cr, 24, -34);
  cairo_line_to(cr, 42, -12);
  cairo_line_to(cr, 0, 40);
  cairo_close_path(cr);
  Shade(cr, p);
  cairo_move_to(cr, -42, -12);
  cairo_line_to(cr, 42, -12);
  cairo_move_to(cr, -10, -34);
  // One line runs from the top edge down to the tip and back up, giving both inner facets.
  cairo_line_to(cr, -18, -12);
  cairo_line_to(cr, 0, 40);
  cairo_line_to(cr, 18, -12);
  cairo_line_to(cr, 10, -34);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

void Balloon(cairo_t* cr, const Palette& p) {
  cairo_move_to(cr, 0, 22);
  cairo_curve_to(cr, -8, 32, 8, 38, 0, 48);
  Set(cr, {0.5, 0.5, 0.55});
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_save(cr);
  cairo_translate(cr, 0, -12);
  cairo_scale(cr, 0.85, 1);
  Disc(cr, 0, 0, 36);
  // Restored first so that the gradient from -48 to 24 is in unscaled units and matches the
  // ellipse's top and bottom.
  cairo_restore(cr);
  Shade(cr, p, -48, 24);
  // The knot is painted after the string and hides its upper end.
  cairo_move_to(cr, -5, 28);
  cairo_line_to(cr, 5, 28);
  cairo_line_to(cr, 0, 22);
  cairo_close_path(cr);
  Set(cr, p.dark);
  cairo_fill(cr);
  Shine(cr, -12, -26, 6, 10);
}

// One row of the search table: a piece of a name and the motif it stands for. The order of the
// rows decides between words when a name holds several.
struct Word {
  const char8_t* text;
  Motif motif;
};

// Longer words first where one holds another.
constexpr Word kWords[] = {
    {u8"棒棒糖", Motif::kLollipop}, {u8"么么哒", Motif::kKiss}, {u8"免费", Motif::kGiftBox},
    {u8"玫瑰", Motif::kFlower},     {u8"鲜花", Motif::kFlower}, {u8"花", Motif::kFlower},
    {u8"戒", Motif::kRing},         {u8"吻", Motif::kKiss},     {u8"亲", Motif::kKiss},
    {u8"蛋糕", Motif::kCake},       {u8"星", Motif::kStar},     {u8"皇冠", Motif::kCrown},
    {u8"王", Motif::kCrown},        {u8"火箭", Motif::kRocket}, {u8"车", Motif::kCar},
    {u8"艇", Motif::kBoat},         {u8"船", Motif::kBoat},     {u8"堡", Motif::kCastle},
    {u8"月", Motif::kMoon},         {u8"阳光", Motif::kSun},    {u8"太阳", Motif::kSun},
    {u8"糖", Motif::kLollipop},     {u8"掌", Motif::kClap},     {u8"钻", Motif::kDiamond},
    {u8"气球", Motif::kBalloon},    {u8"心", Motif::kHeart},    {u8"爱", Motif::kHeart},
    {u8"礼", Motif::kGiftBox},
};

}  // namespace

// Tests for the ring before the table, so it also wins over the flower words listed ahead of it
// there: 玫瑰戒指 gives a ring.
Motif MotifForName(const std::string& utf8, Motif fallback) {
  // The ring before the diamond: "钻戒" is a ring with a stone.
  if (utf8.find(U8(u8"戒")) != std::string::npos) return Motif::kRing;
  // The first row found anywhere in the name wins, whatever the order inside the name: 爱心蛋糕 is a
  // cake, as that row precedes the hearts. Comparing bytes is enough, since in valid UTF-8 one
  // character never matches inside another.
  for (const Word& w : kWords)
    if (utf8.find(U8(w.text)) != std::string::npos) return w.motif;
  // An empty name ends here too.
  return fallback;
}

Palette TierPalette(int tier) {
  static const Rgba kMain[] = {
      {0.98, 0.36, 0.56},  // pink: the cheapest
      {0.22, 0.62, 0.98},  // sky blue
      {0.62, 0.34, 0.96},  // violet
      {1.00, 0.70, 0.12},  // gold
      {0.92, 0.16, 0.22},  // crimson: the dearest
  };
  // Tiers out of range take the nearest colour: -1 gives pink and 9 gives crimson.
  const Rgba main = kMain[std::clamp(tier, 0, 4)];
  // The values follow the order of Palette's fields: main, dark, light, glow.
  return {main, main.Darker(0.35), main.Lighter(0.55), main.Lighter(0.3)};
}

// Line widths scale with the picture: at size 32 a 3-unit outline is about one pixel, at 160
// almost five. The size must not be zero, as cairo rejects such a scale and the context stays in
// error.
void DrawMotif(cairo_t* cr, Motif motif, double cx, double cy, double size, const Palette& palette) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, size / 100, size / 100);
  // The path is not part of the state cairo saves, so a path the caller left would be painted with
  // the motif. The caller's pending path is lost.
  cairo_new_path(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  switch (motif) {
    case Motif::kFlower: Flower(cr, palette); break;
    case Motif::kHeart: Heart(cr, palette); break;
    case Motif::kRing: Ring(cr, palette); break;
    case Motif::kKiss: Kiss(cr, palette); break;
    case Motif::kCake: Cake(cr, palette); break;
    case Motif::kStar: Star(cr, palette); break;
    case Motif::kCrown: Crown(cr, palette); break;
    case Motif::kCar: Car(cr, palette); break;
    case Motif::kRocket: Rocket(cr, palette); break;
    case Motif::kBoat: Boat(cr, palette); break;
    case Motif::kCastle: Castle(cr, palette); break;
    case Motif::kMoon: Moon(cr, palette); break;
    case Motif::kSun: Sun(cr, palette); break;
    case Motif::kLollipop: Lollipop(cr, palette); break;
    case Motif::kClap: Clap(cr, palette); break;
    case Motif::kGiftBox: GiftBox(cr, palette); break;
    case Motif::kDiamond: Diamond(cr, palette); break;
    case Motif::kBalloon:
    // kCount is no motif of its own; sharing the balloon gives every enumerator a picture.
    case Motif::kCount: Balloon(cr, palette); break;
  }
  cairo_restore(cr);
}

}  // namespace art
