/*
 * Puts shapes, pictures and text on a cairo context that the caller owns. Shapes set the source
 * colour, build a path and then fill or stroke it; Picture and Text also clip and transform, but
 * inside a save and restore, so the caller's clip and matrix come back unchanged. Text and
 * MeasureText both build their Pango layout in MakeLayout, which keeps measured sizes in step with
 * what is drawn. Painter::Clip is the exception that lasts: it holds until the caller's Restore.
 */
#include "platform/skin/skl_paint.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/gfx/fonts.h"
#include "platform/gfx/paths.h"
#include "platform/skin/skl_text_layout.h"
#include "platform/win/wstr.h"

namespace skl {

namespace {

int Width(const RECT& r) {
  return r.right - r.left;
}
int Height(const RECT& r) {
  return r.bottom - r.top;
}

// A PangoLayout is a reference-counted GObject, so ownership ends by dropping one reference rather
// than by delete.
struct LayoutDeleter {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// Relaxed order is enough because this is a bare count: no other data is published through it.
std::atomic<int> g_textsLaidOut{0};

// A negative `wrapWidth` leaves the layout without a width, so lines break only where the text
// itself breaks them; zero counts as a real width and wraps.
LayoutPtr MakeLayout(cairo_t*, std::u16string_view text, const TextFormat& f, int wrapWidth) {
  // One Pango context per thread for measuring and drawing alike, as the GDI text calls use.
  LayoutPtr layout(pango_layout_new(platform::gfx::ThreadPangoContext()));
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, FontFamiliesFor(f.face).c_str());
  // An absolute size is in device pixels times PANGO_SCALE (1024), not points: 12 pixels become
  // 12288. The floor of 1 keeps a zero or negative size away from Pango.
  pango_font_description_set_absolute_size(desc, std::max(1, f.pixelSize) * PANGO_SCALE);
  pango_font_description_set_weight(desc, f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc, f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout.get(), desc);
  // The layout copied the description, so this one is still ours to free.
  pango_font_description_free(desc);
  const std::string utf8 = platform::Utf16ToUtf8(text);
  // The length is in UTF-8 bytes, not UTF-16 units: a Chinese character usually counts three here.
  pango_layout_set_text(layout.get(), utf8.c_str(), static_cast<int>(utf8.size()));
  if (f.underline) {
    PangoAttrList* attrs = pango_attr_list_new();
    // The list takes ownership of the attribute, which covers the whole text by default; the
    // layout holds its own reference to the list, so ours is dropped below.
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout.get(), attrs);
    pango_attr_list_unref(attrs);
  }
  if (wrapWidth >= 0) {
    pango_layout_set_width(layout.get(), wrapWidth * PANGO_SCALE);
    // Breaks between words, and inside a word only when it is wider than the line.
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  }
  return layout;
}

}  // namespace

std::string FontFamiliesFor(std::u16string_view face) {
  return platform::gfx::FontCatalog::Instance().FamilyFor(face.empty() ? u"宋体" : face);
}

// The channels are passed unmultiplied, since cairo applies the alpha itself: 0x80FF0000 becomes
// red 1.0 at alpha 128/255, about 0.5.
void SetSourceArgb(cairo_t* cr, uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                        (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
}

void Painter::Fill(const RECT& r, uint32_t argb) {
  if (Width(r) <= 0 || Height(r) <= 0) return;
  SetSourceArgb(cr_, argb);
  cairo_rectangle(cr_, r.left, r.top, Width(r), Height(r));
  cairo_fill(cr_);
}

void Painter::FillRound(const RECT& r, double radius, uint32_t argb) {
  if (Width(r) <= 0 || Height(r) <= 0) return;
  SetSourceArgb(cr_, argb);
  platform::gfx::AddRoundedRectPath(cr_, r.left, r.top, Width(r), Height(r), radius);
  cairo_fill(cr_);
}

void Painter::FrameRound(const RECT& r, double radius, uint32_t argb, double width) {
  if (Width(r) <= 0 || Height(r) <= 0) return;
  SetSourceArgb(cr_, argb);
  cairo_set_line_width(cr_, width);
  // A stroke lies half on each side of its path, so the path is inset by half the width. With
  // width 1 and a rectangle from 0 to 10 it runs from 0.5 to 9.5, and the ink stays within 0 to
  // 10.
  const double h = width / 2;
  platform::gfx::AddRoundedRectPath(cr_, r.left + h, r.top + h, Width(r) - width, Height(r) - width, radius);
  cairo_stroke(cr_);
}

void Painter::Gradient(const RECT& r, uint32_t top, uint32_t bottom, double radius) {
  if (Width(r) <= 0 || Height(r) <= 0) return;
  // Both ends of the axis share x = 0, so the colour changes only with y, from r.top to r.bottom
  // in the context's own coordinates.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, r.top, 0, r.bottom);
  auto stop = [p](double at, uint32_t c) {
    cairo_pattern_add_color_stop_rgba(p, at, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                      (c & 0xFF) / 255.0, (c >> 24) / 255.0);
  };
  stop(0, top);
  stop(1, bottom);
  cairo_set_source(cr_, p);
  platform::gfx::AddRoundedRectPath(cr_, r.left, r.top, Width(r), Height(r), radius);
  cairo_fill(cr_);
  // The context keeps its own reference to the pattern as its current source, so only ours is
  // dropped.
  cairo_pattern_destroy(p);
}

// Coordinates go to cairo as given: a horizontal line of width 1 fills one pixel row at y = 10.5,
// but straddles two at y = 10.
void Painter::Line(double x1, double y1, double x2, double y2, uint32_t argb, double width) {
  SetSourceArgb(cr_, argb);
  cairo_set_line_width(cr_, width);
  cairo_move_to(cr_, x1, y1);
  cairo_line_to(cr_, x2, y2);
  cairo_stroke(cr_);
}

void Painter::Picture(const platform::gfx::Pixmap& pixmap, const RECT& dst, double alpha) {
  Picture(pixmap, RECT{0, 0, pixmap.width(), pixmap.height()}, dst, alpha);
}

void Painter::Picture(const platform::gfx::Pixmap& pixmap, const RECT& src, const RECT& dst, double alpha,
                      const NineGrid* grid) {
  if (Width(src) <= 0 || Height(src) <= 0 || Width(dst) <= 0 || Height(dst) <= 0) return;
  pixmap.Flush();
  // One cell: the part `s` of the source onto `d`.
  auto cell = [&](double sx, double sy, double sw, double sh, double dx, double dy, double dw, double dh) {
    // Skips the empty cells that zero margins produce, and keeps the scale below from dividing by
    // zero.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    cairo_save(cr_);
    cairo_rectangle(cr_, dx, dy, dw, dh);
    // The paint below covers everything the clip allows, so the clip is what confines it to this
    // cell.
    cairo_clip(cr_);
    cairo_translate(cr_, dx, dy);
    cairo_scale(cr_, dw / sw, dh / sh);
    cairo_set_source_surface(cr_, pixmap.surface(), -sx, -sy);
    // Smoothing at the pixmap's border then repeats the edge pixels instead of mixing in
    // transparent ones.
    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
    if (dw == sw && dh == sh) cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(cr_, alpha);
    cairo_restore(cr_);
  };
  if (!grid || (grid->left == 0 && grid->top == 0 && grid->right == 0 && grid->bottom == 0)) {
    cell(src.left, src.top, Width(src), Height(src), dst.left, dst.top, Width(dst), Height(dst));
    return;
  }
  const double sxs[4] = {double(src.left), double(src.left + grid->left), double(src.right - grid->right),
                         double(src.right)};
  const double sys[4] = {double(src.top), double(src.top + grid->top), double(src.bottom - grid->bottom),
                         double(src.bottom)};
  // Margins are capped at half the destination so that opposite corners meet instead of
  // overlapping. With left and right margins of 10 on a destination 12 wide, both become 6, and
  // the middle column is 0 wide and skipped.
  const double l = std::min<double>(grid->left, Width(dst) / 2.0),
               r = std::min<double>(grid->right, Width(dst) / 2.0);
  const double t = std::min<double>(grid->top, Height(dst) / 2.0),
               b = std::min<double>(grid->bottom, Height(dst) / 2.0);
  const double dxs[4] = {double(dst.left), dst.left + l, dst.right - r, double(dst.right)};
  const double dys[4] = {double(dst.top), dst.top + t, dst.bottom - b, double(dst.bottom)};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      cell(sxs[i], sys[j], sxs[i + 1] - sxs[i], sys[j + 1] - sys[j], dxs[i], dys[j], dxs[i + 1] - dxs[i],
           dys[j + 1] - dys[j]);
}

int TextsLaidOut() {
  return g_textsLaidOut.load(std::memory_order_relaxed);
}

void Painter::Text(std::u16string_view text, const RECT& box, const TextFormat& f, TextLayout* kept) {
  if (text.empty() || Width(box) <= 0 || Height(box) <= 0) return;
  // A layout found here skips the whole setup below; the position and colour are still worked out
  // for each call.
  PangoLayout* layout = kept ? kept->Find(text, f, Width(box), Height(box)) : nullptr;
  LayoutPtr made;
  if (!layout) {
    made = MakeLayout(cr_, text, f, f.wrap ? Width(box) : -1);
    layout = made.get();
    if (!f.wrap) {
      // The width is set for unwrapped text too, as alignment and ellipsis need a box to work in.
      // Single-paragraph mode stops a line break in the text from starting a new paragraph.
      pango_layout_set_width(layout, Width(box) * PANGO_SCALE);
      pango_layout_set_single_paragraph_mode(layout, TRUE);
    }
    if (f.ellipsis) {
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
      // With a height set, the ellipsis goes on the last line that fits the box; by default Pango
      // would cut each paragraph to one line.
      if (f.wrap) pango_layout_set_height(layout, Height(box) * PANGO_SCALE);
    }
    pango_layout_set_alignment(layout, f.halign == HAlign::kCenter  ? PANGO_ALIGN_CENTER
                                       : f.halign == HAlign::kRight ? PANGO_ALIGN_RIGHT
                                                                    : PANGO_ALIGN_LEFT);
    g_textsLaidOut.fetch_add(1, std::memory_order_relaxed);
    if (kept) kept->Keep(layout, text, f, Width(box), Height(box));
  }
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  // Text 15 high centred in a box from 0 to 20 starts at 2.5, floored to 2. Text taller than the
  // box starts above it, and the clip trims both ends.
  double y = box.top;
  if (f.valign == VAlign::kCenter) y = box.top + (Height(box) - h) / 2.0;
  if (f.valign == VAlign::kBottom) y = box.bottom - h;
  cairo_save(cr_);
  cairo_rectangle(cr_, box.left, box.top, Width(box), Height(box));
  cairo_clip(cr_);
  SetSourceArgb(cr_, f.color);
  // The x is the box's left for each alignment, because the layout is as wide as the box and Pango
  // aligns within it.
  cairo_move_to(cr_, box.left, std::floor(y));
  pango_cairo_show_layout(cr_, layout);
  cairo_restore(cr_);
}

SIZE Painter::Measure(std::u16string_view text, const TextFormat& f, int wrapWidth) const {
  return MeasureText(text, f, wrapWidth);
}

// No ellipsis is set here, so a long unwrapped text reports its full width.
SIZE MeasureText(std::u16string_view text, const TextFormat& f, int wrapWidth) {
  LayoutPtr layout = MakeLayout(nullptr, text, f, wrapWidth);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout.get(), &w, &h);
  return SIZE{w, h};
}

// Narrows the current clip and never widens it. Negative sizes become 0, so an inverted rectangle
// hides everything instead of clipping to its mirror image.
void Painter::Clip(const RECT& r) {
  cairo_rectangle(cr_, r.left, r.top, std::max(0, Width(r)), std::max(0, Height(r)));
  cairo_clip(cr_);
}

}  // namespace skl
