/*
 * Collects named pictures and lays them out in a grid, row by row in the order they were added.
 * Add only stores; Render does the drawing on a fresh Sketch and leaves the stored cells as they
 * are.
 */
#include "tools/art/contact_sheet.h"

#include <algorithm>

#include "tools/art/sketch.h"

namespace art {

// A null picture, such as one that failed to decode, is dropped, so Render can use the picture of
// any cell unchecked.
void ContactSheet::Add(std::string name, std::shared_ptr<platform::gfx::Pixmap> picture) {
  if (picture) cells_.push_back({std::move(name), std::move(picture)});
}

// Null when there is nothing to show, which art_sheet reports as an error.
std::shared_ptr<platform::gfx::Pixmap> ContactSheet::Render() const {
  if (cells_.empty()) return nullptr;
  // Rounds up, so a part-filled last row still gets its height.
  const int rows = static_cast<int>((cells_.size() + kColumns - 1) / kColumns);
  Sketch s(kColumns * kCellWidth, rows * kCellHeight);
  s.Fill({0.13, 0.11, 0.17});
  cairo_t* cr = s.cr();
  Sketch tile(16, 16);
  tile.Fill({0.3, 0.28, 0.34});
  tile.RoundRect(0, 0, 8, 8, 0, {0.24, 0.22, 0.28});
  tile.RoundRect(8, 8, 8, 8, 0, {0.24, 0.22, 0.28});
  // Two darker squares on the tile's diagonal make a checkerboard once it repeats.
  cairo_pattern_t* checks = cairo_pattern_create_for_surface(tile.pixels()->surface());
  cairo_pattern_set_extend(checks, CAIRO_EXTEND_REPEAT);
  for (size_t i = 0; i < cells_.size(); ++i) {
    const Cell& cell = cells_[i];
    const double x = static_cast<double>(i % kColumns) * kCellWidth,
                 y = static_cast<double>(i / kColumns) * kCellHeight;
    // A checked ground shows where a picture is clear.
    cairo_rectangle(cr, x + 8, y + 4, kThumb, kThumb);
    cairo_set_source(cr, checks);
    cairo_fill(cr);
    const int w = cell.picture->width(), h = cell.picture->height();
    // Shrinks the longer side to kThumb but never enlarges: a picture twice that size gets 0.5, a
    // small one stays at 1 and is centred.
    const double scale = std::min(1.0, static_cast<double>(kThumb) / std::max(w, h));
    cairo_save(cr);
    cairo_translate(cr, x + 8 + (kThumb - w * scale) / 2, y + 4 + (kThumb - h * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, cell.picture->surface(), 0, 0);
    // The filter belongs to the current source, so it must be set after the picture.
    cairo_pattern_set_filter(cairo_get_source(cr), scale < 1 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    s.Text(cell.name, x + 2, y + kThumb + 5, kCellWidth - 4, 11, 9, {0.9, 0.88, 0.95});
    s.Text(std::to_string(w) + "x" + std::to_string(h), x + 2, y + kThumb + 15, kCellWidth - 4, 9, 8,
           {0.6, 0.58, 0.68});
  }
  cairo_pattern_destroy(checks);
  return s.pixels();
}

}  // namespace art
