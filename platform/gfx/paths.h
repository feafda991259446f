// Path shapes shared by the drawing code and the art tools.
#pragma once

#include <cairo.h>

namespace platform::gfx {

// Adds a rectangle with corners of radius `r` (kept within half the smaller side; 0 or less gives
// square corners) as a new sub-path.
void AddRoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r);
// The same with elliptical corners: `rx` kept within half the width, `ry` within half the height;
// either 0 or less gives square corners.
void AddRoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double rx, double ry);

}  // namespace platform::gfx
