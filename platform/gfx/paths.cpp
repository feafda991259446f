/*
 * Rounded rectangles are built from four quarter ellipses, the single-radius form first cutting
 * its radius to fit both sides.
 */
#include "platform/gfx/paths.h"

#include <algorithm>
#include <cmath>

namespace platform::gfx {

void AddRoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  AddRoundedRectPath(cr, x, y, w, h, r, r);
}

void AddRoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double rx, double ry) {
  rx = std::min(rx, w / 2);
  ry = std::min(ry, h / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  const double right = x + w, bottom = y + h;
  cairo_new_sub_path(cr);
  // A unit quarter circle is stretched to rx by ry. Restoring the matrix keeps the path, and
  // cairo_arc draws the straight edge from the previous corner.
  auto corner = [&](double cx, double cy, double from) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
    cairo_restore(cr);
  };
  corner(right - rx, y + ry, -M_PI / 2);
  corner(right - rx, bottom - ry, 0);
  corner(x + rx, bottom - ry, M_PI / 2);
  corner(x + rx, y + ry, M_PI);
  cairo_close_path(cr);
}

}  // namespace platform::gfx
