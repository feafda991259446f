// A set of pixels as a list of rectangles (a GDI region), over cairo_region_t.
#pragma once

#include <cairo.h>

#include "platform/win/types.h"

namespace platform::gfx {

class Region {
 public:
  Region();
  explicit Region(const RECT& rect);
  Region(const Region& other);
  Region& operator=(const Region& other);
  Region(Region&& other) noexcept;
  Region& operator=(Region&& other) noexcept;
  ~Region();

  // Shapes are made of whole pixels, row by row, as GDI makes them.
  static Region Ellipse(int left, int top, int right, int bottom);
  static Region RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);

  bool Empty() const;
  RECT Bounds() const;
  int Kind() const;  // NULLREGION, SIMPLEREGION or COMPLEXREGION
  bool Contains(int x, int y) const;
  bool Equals(const Region& other) const;

  void Intersect(const Region& other);
  void Intersect(const RECT& rect);
  void Unite(const Region& other);
  void Unite(const RECT& rect);
  void Subtract(const Region& other);
  void Xor(const Region& other);
  void Translate(int dx, int dy);

  // Restricts drawing on `cr` (in its current user space) to this region.
  void Clip(cairo_t* cr) const;

 private:
  cairo_region_t* region_;
};

}  // namespace platform::gfx
