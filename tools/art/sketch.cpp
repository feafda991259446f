/*
 * Draws simple shapes and text through one Cairo context onto a pixmap, which Png() encodes.
 * Shapes build a path, set a source and then fill or stroke, which consumes the path, so calls
 * layer in the order they are made. Source colour and line width stay on the shared context, so
 * each drawing method sets what it needs first.
 */
#include "tools/art/sketch.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/fonts.h"
#include "platform/gfx/paths.h"
#include "tools/art/png_writer.h"

namespace art {

Rgba Hsv(double hue, double s, double v) {
  // The double fmod brings negative hues into range before the split into six sectors: -30 becomes
  // 330, then 5.5, so i is 5, f is 0.5 and the default case applies.
  hue = std::fmod(std::fmod(hue, 360) + 360, 360) / 60;
  const int i = static_cast<int>(hue);
  const double f = hue - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
  }
}

Sketch::Sketch(int width, int height)
    : width_(width), height_(height), pixels_(platform::gfx::Pixmap::Create(width, height)) {
  cr_ = cairo_create(pixels_->surface());
}

Sketch::~Sketch() {
  // Only the context is released here; the pixmap is shared, so a holder of pixels() can outlive
  // the sketch.
  cairo_destroy(cr_);
}

namespace {
void Source(cairo_t* cr, Rgba c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}
}  // namespace

void Sketch::Fill(Rgba c) {
  cairo_save(cr_);
  // SOURCE replaces existing pixels, alpha included, so a transparent colour clears instead of
  // blending. The save and restore keep this operator from reaching later shapes.
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  Source(cr_, c);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void Sketch::RoundRect(double x, double y, double w, double h, double radius, Rgba fill) {
  platform::gfx::AddRoundedRectPath(cr_, x, y, w, h, radius);
  Source(cr_, fill);
  cairo_fill(cr_);
}

void Sketch::Panel(double x, double y, double w, double h, double radius, Rgba top, Rgba bottom) {
  // The half-pixel inset lands the 1-wide outline on whole pixels: x = 10, w = 20 gives edges at
  // 10.5 and 29.5, and the stroke covers 10 to 30.
  platform::gfx::AddRoundedRectPath(cr_, x + 0.5, y + 0.5, w - 1, h - 1, radius);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_set_source(cr_, g);
  // Keeps the path for the outline stroke below.
  cairo_fill_preserve(cr_);
  cairo_pattern_destroy(g);
  Source(cr_, bottom.Darker(0.35));
  cairo_set_line_width(cr_, 1);
  cairo_stroke(cr_);
}

void Sketch::Circle(double cx, double cy, double r, Rgba fill) {
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, cx, cy, r, 0, 2 * M_PI);
  Source(cr_, fill);
  cairo_fill(cr_);
}

void Sketch::Ring(double cx, double cy, double r, double width, Rgba stroke) {
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, cx, cy, r, 0, 2 * M_PI);
  Source(cr_, stroke);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

void Sketch::Star(double cx, double cy, double outer, double inner, int points, double rotation, Rgba fill) {
  cairo_new_sub_path(cr_);
  for (int i = 0; i < points * 2; ++i) {
    const double r = i % 2 ? inner : outer;
    // Even steps are outer tips, odd ones inner corners. Five points give 36-degree steps, and
    // -M_PI / 2 puts the first tip at the top because y grows downwards.
    const double angle = rotation - M_PI / 2 + i * M_PI / points;
    cairo_line_to(cr_, cx + r * std::cos(angle), cy + r * std::sin(angle));
  }
  cairo_close_path(cr_);
  Source(cr_, fill);
  cairo_fill(cr_);
}

void Sketch::Text(const std::string& utf8, double x, double y, double w, double h, double px, Rgba color,
                  bool bold, Align align, bool outline) {
  platform::gfx::FontRequest request;
  request.family = "WenQuanYi Zen Hei";
  request.pixelSize = px;
  request.weight = bold ? 700 : 400;
  platform::gfx::TextLayout layout(request, utf8);
  pango_layout_set_width(layout.get(), static_cast<int>(w * PANGO_SCALE));
  pango_layout_set_alignment(layout.get(), align == Align::kCenter  ? PANGO_ALIGN_CENTER
                                           : align == Align::kRight ? PANGO_ALIGN_RIGHT
                                                                    : PANGO_ALIGN_LEFT);
  pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
  const PangoRectangle ext = layout.Extents();
  // Centres the text vertically on a whole pixel; text taller than the box spills over both edges.
  const double ty = std::round(y + (h - ext.height) / 2);
  if (outline) {
    cairo_move_to(cr_, x, ty);
    pango_cairo_layout_path(cr_, layout.get());
    Source(cr_, Rgba{0, 0, 0, 0.55 * color.a});
    // Half the stroke falls inside the glyphs and is covered by the text drawn afterwards. At px =
    // 24 the width is 3; below 12 the 1.5 minimum holds.
    cairo_set_line_width(cr_, std::max(1.5, px / 8));
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr_);
  }
  Source(cr_, color);
  layout.Draw(cr_, x, ty);
}

std::vector<uint8_t> Sketch::Png() const {
  return EncodePng(*pixels_);
}

}  // namespace art
