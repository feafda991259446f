/*
 * Draws a car as cairo shapes stacked back to front: halo, shadow, wing, body, glass, lamps,
 * wheels and finally the number. DrawRaceCar places them by fractions of the caller's box, so one
 * set of figures serves different sizes, and it takes its tints from RaceCarColor. The order
 * matters, since later shapes paint over earlier ones and hide their joins.
 */
#include "tools/art/race_car.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace {

void SetSource(cairo_t* cr, Rgba c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Adds a unit circle under a scaled matrix. The matrix is restored before the caller fills, which
// leaves the path's shape alone. Both radii must be non-zero, or cairo gets a matrix it cannot
// invert. The path must be empty beforehand, or cairo_arc joins the old point to the ellipse with
// a line.
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

}  // namespace

Rgba RaceCarColor(int car) {
  static const Rgba kColors[kRaceCars] = {
      {0.89, 0.18, 0.17}, {0.15, 0.45, 0.92}, {0.16, 0.68, 0.30},
      {0.98, 0.77, 0.10}, {0.60, 0.30, 0.86}, {0.07, 0.74, 0.80},
  };
  // The second remainder brings negative numbers into range too: -1 gives -1 + 6 = 5, and 7 gives
  // 1.
  return kColors[((car % kRaceCars) + kRaceCars) % kRaceCars];
}

void DrawRaceCar(Sketch& s, double x, double y, double w, double h, int car, bool glow) {
  cairo_t* cr = s.cr();
  const Rgba body = RaceCarColor(car);
  // X and Y map fractions of the box to the sketch: 0 is the left or top edge, 1 the right or
  // bottom.
  auto X = [&](double u) { return x + u * w; };
  auto Y = [&](double v) { return y + v * h; };
  cairo_save(cr);

  if (glow) {
    cairo_pattern_t* halo = cairo_pattern_create_radial(X(0.5), Y(0.55), 0, X(0.5), Y(0.55), 0.62 * w);
    cairo_pattern_add_color_stop_rgba(halo, 0, 1, 0.86, 0.35, 0.75);
    cairo_pattern_add_color_stop_rgba(halo, 1, 1, 0.86, 0.35, 0);
    Ellipse(cr, X(0.5), Y(0.55), 0.62 * w, 0.62 * h);
    cairo_set_source(cr, halo);
    cairo_fill(cr);
    cairo_pattern_destroy(halo);
  }

  // Shadow on the road.
  Ellipse(cr, X(0.5), Y(0.93), 0.5 * w, 0.07 * h);
  SetSource(cr, {0, 0, 0, 0.35});
  cairo_fill(cr);

  // Rear wing.
  cairo_rectangle(cr, X(0.085), Y(0.30), 0.025 * w, 0.12 * h);
  SetSource(cr, body.Darker(0.55));
  cairo_fill(cr);
  cairo_rectangle(cr, X(0.02), Y(0.26), 0.15 * w, 0.07 * h);
  SetSource(cr, body.Darker(0.35));
  cairo_fill(cr);

  // The body's side: low tail, fastback cabin, long bonnet, rounded nose.
  cairo_new_path(cr);
  cairo_move_to(cr, X(0.04), Y(0.80));
  cairo_line_to(cr, X(0.02), Y(0.52));
  cairo_curve_to(cr, X(0.02), Y(0.44), X(0.05), Y(0.40), X(0.11), Y(0.40));
  cairo_line_to(cr, X(0.27), Y(0.38));
  cairo_curve_to(cr, X(0.33), Y(0.30), X(0.37), Y(0.12), X(0.45), Y(0.11));
  cairo_line_to(cr, X(0.59), Y(0.11));
  cairo_curve_to(cr, X(0.66), Y(0.12), X(0.70), Y(0.30), X(0.76), Y(0.37));
  cairo_curve_to(cr, X(0.86), Y(0.39), X(0.95), Y(0.41), X(0.975), Y(0.50));
  cairo_curve_to(cr, X(1.0), Y(0.58), X(1.0), Y(0.72), X(0.97), Y(0.80));
  cairo_close_path(cr);
  cairo_pattern_t* paint = cairo_pattern_create_linear(0, Y(0.1), 0, Y(0.8));
  const Rgba top = body.Lighter(0.35), bottom = body.Darker(0.35);
  cairo_pattern_add_color_stop_rgb(paint, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(paint, 0.45, body.r, body.g, body.b);
  cairo_pattern_add_color_stop_rgb(paint, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, paint);
  // The path is kept so that the outline below strokes the same shape; the stroke then clears it
  // for the windows.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(paint);
  SetSource(cr, body.Darker(0.6));
  cairo_set_line_width(cr, std::max(1.0, h * 0.03));
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);

  // Windows with a pillar between them.
  cairo_move_to(cr, X(0.35), Y(0.38));
  cairo_curve_to(cr, X(0.39), Y(0.28), X(0.41), Y(0.17), X(0.47), Y(0.16));
  cairo_line_to(cr, X(0.58), Y(0.16));
  cairo_curve_to(cr, X(0.63), Y(0.17), X(0.67), Y(0.28), X(0.71), Y(0.37));
  cairo_close_path(cr);
  cairo_pattern_t* glass = cairo_pattern_create_linear(0, Y(0.16), 0, Y(0.38));
  cairo_pattern_add_color_stop_rgb(glass, 0, 0.82, 0.93, 1.0);
  cairo_pattern_add_color_stop_rgb(glass, 1, 0.28, 0.42, 0.60);
  cairo_set_source(cr, glass);
  cairo_fill(cr);
  cairo_pattern_destroy(glass);
  cairo_rectangle(cr, X(0.525), Y(0.15), std::max(1.0, 0.025 * w), 0.24 * h);
  SetSource(cr, body.Darker(0.2));
  cairo_fill(cr);

  // A shine along the shoulder, the lamps.
  cairo_move_to(cr, X(0.10), Y(0.47));
  cairo_line_to(cr, X(0.93), Y(0.50));
  SetSource(cr, {1, 1, 1, 0.45});
  cairo_set_line_width(cr, std::max(1.0, h * 0.045));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  Ellipse(cr, X(0.955), Y(0.55), 0.022 * w, 0.06 * h);
  SetSource(cr, {1, 0.97, 0.75});
  cairo_fill(cr);
  cairo_rectangle(cr, X(0.02), Y(0.50), 0.03 * w, 0.09 * h);
  SetSource(cr, {0.95, 0.12, 0.1});
  cairo_fill(cr);

  // Wheels in their arches.
  const double r = std::min(0.19 * h, 0.1 * w);
  for (double u : {0.22, 0.79}) {
    cairo_arc(cr, X(u), Y(0.76), r * 1.15, 0, 2 * M_PI);
    SetSource(cr, {0.07, 0.07, 0.09});
    cairo_fill(cr);
    cairo_arc(cr, X(u), Y(0.76), r, 0, 2 * M_PI);
    SetSource(cr, {0.15, 0.15, 0.17});
    cairo_fill(cr);
    cairo_arc(cr, X(u), Y(0.76), r * 0.58, 0, 2 * M_PI);
    SetSource(cr, {0.78, 0.80, 0.84});
    cairo_fill(cr);
    cairo_arc(cr, X(u), Y(0.76), r * 0.22, 0, 2 * M_PI);
    SetSource(cr, {0.35, 0.36, 0.4});
    cairo_fill(cr);
  }
  cairo_restore(cr);

  // The number on the door, where it can be read: on a small car the disc takes more of the door,
  // so its digit keeps a legible size.
  const double disc = std::max(0.17 * h, std::min(6.5, 0.28 * h));
  // The radius is 17 at h = 100, is held at 6.5 at h = 30, and falls to 0.28 * 20 = 5.6 at h = 20,
  // where the fixed size would crowd the door.
  s.Circle(X(0.50), Y(0.585), disc, {1, 1, 1, 0.95});
  s.Text(std::to_string(car + 1), X(0.50) - disc, Y(0.585) - disc, 2 * disc, 2 * disc, disc * 1.5,
         body.Darker(0.45), true);
}

}  // namespace art
