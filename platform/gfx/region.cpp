/*
 * Each Region owns one cairo_region_t: constructors create or copy it, assignment replaces or
 * swaps it, and the destructor frees it, so region_ is never left null by a move. Incoming RECTs
 * pass through ToCairo, which turns edges into an origin and a size; right and bottom are
 * exclusive. Round shapes come from EllipseRows, which hands over one span per pixel row for Unite
 * to gather.
 */
#include "platform/gfx/region.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/gfx/gdi.h"

namespace platform::gfx {

namespace {

// A reversed RECT keeps its left and top but gets a size of zero: {5, 0, 2, 4} becomes 0 wide and
// 4 high, so it covers no pixels.
cairo_rectangle_int_t ToCairo(const RECT& r) {
  return cairo_rectangle_int_t{r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top)};
}

// Rows of an ellipse with horizontal radius rx and vertical radius ry centred in the box; `row`
// adds the span [x0, x1) of each pixel row whose centre lies inside.
template <class Row>
void EllipseRows(double cx, double cy, double rx, double ry, int top, int bottom, Row row) {
  for (int y = top; y < bottom; ++y) {
    // In a 10 x 10 box at 0, row 0 gives dy = (0.5 - 5) / 5 = -0.9 and half = 5 * sqrt(0.19),
    // about 2.18, so its span is [3, 7).
    const double dy = (y + 0.5 - cy) / ry;
    if (dy * dy > 1.0) continue;
    const double half = rx * std::sqrt(1.0 - dy * dy);
    row(y, static_cast<int>(std::lround(cx - half)), static_cast<int>(std::lround(cx + half)));
  }
}

}  // namespace

Region::Region() : region_(cairo_region_create()) {}

Region::Region(const RECT& rect) {
  const cairo_rectangle_int_t r = ToCairo(rect);
  region_ = cairo_region_create_rectangle(&r);
}

Region::Region(const Region& other) : region_(cairo_region_copy(other.region_)) {}

Region& Region::operator=(const Region& other) {
  if (this != &other) {
    cairo_region_t* copy = cairo_region_copy(other.region_);
    cairo_region_destroy(region_);
    region_ = copy;
  }
  return *this;
}

// The source is left with a new empty region, so it can still be used and destroyed.
Region::Region(Region&& other) noexcept : region_(std::exchange(other.region_, cairo_region_create())) {}

Region& Region::operator=(Region&& other) noexcept {
  std::swap(region_, other.region_);
  return *this;
}

Region::~Region() {
  cairo_region_destroy(region_);
}

Region Region::Ellipse(int left, int top, int right, int bottom) {
  Region result;
  if (right <= left || bottom <= top) return result;
  EllipseRows((left + right) / 2.0, (top + bottom) / 2.0, (right - left) / 2.0, (bottom - top) / 2.0, top,
              bottom, [&](int y, int x0, int x1) {
                result.Unite(RECT{x0, y, x1, y + 1});
              });
  return result;
}

Region Region::RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight) {
  Region result;
  if (right <= left || bottom <= top) return result;
  const int w = std::min(cornerWidth, right - left);
  const int h = std::min(cornerHeight, bottom - top);
  // Corner sizes of one pixel or less, negative ones included, round nothing off.
  if (w <= 1 || h <= 1) return Region(RECT{left, top, right, bottom});
  const double rx = w / 2.0, ry = h / 2.0;
  // The corners' rows: the top band takes the upper half of the corner ellipse, the bottom band
  // the lower half; the straight middle spans the full width.
  auto band = [&](int y0, int y1, double cy) {
    EllipseRows(0.0, cy, rx, ry, y0, y1, [&](int y, int x0, int x1) {
      // The ellipse is centred on x = 0, so half the span is its reach to either side. With rx = 5
      // and a span of [-2, 2), the row is inset by 5 - 2 = 3 at both ends.
      const int inset = static_cast<int>(std::lround(rx)) - (x1 - x0) / 2;
      result.Unite(RECT{left + inset, y, right - inset, y + 1});
    });
  };
  // Halving rounds down, so the middle row of an odd h falls to the full-width part.
  const int topBand = top + h / 2, bottomBand = bottom - h / 2;
  band(top, topBand, top + ry);
  if (bottomBand > topBand) result.Unite(RECT{left, topBand, right, bottomBand});
  band(std::max(bottomBand, topBand), bottom, bottom - ry);
  return result;
}

bool Region::Empty() const {
  return cairo_region_is_empty(region_);
}

RECT Region::Bounds() const {
  cairo_rectangle_int_t r;
  cairo_region_get_extents(region_, &r);
  return RECT{r.x, r.y, r.x + r.width, r.y + r.height};
}

int Region::Kind() const {
  const int n = cairo_region_num_rectangles(region_);
  return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool Region::Contains(int x, int y) const {
  return cairo_region_contains_point(region_, x, y);
}

bool Region::Equals(const Region& other) const {
  return cairo_region_equal(region_, other.region_);
}

void Region::Intersect(const Region& other) {
  cairo_region_intersect(region_, other.region_);
}

void Region::Intersect(const RECT& rect) {
  const cairo_rectangle_int_t r = ToCairo(rect);
  cairo_region_intersect_rectangle(region_, &r);
}

void Region::Unite(const Region& other) {
  cairo_region_union(region_, other.region_);
}

void Region::Unite(const RECT& rect) {
  const cairo_rectangle_int_t r = ToCairo(rect);
  if (r.width > 0 && r.height > 0) cairo_region_union_rectangle(region_, &r);
}

void Region::Subtract(const Region& other) {
  cairo_region_subtract(region_, other.region_);
}

void Region::Xor(const Region& other) {
  cairo_region_xor(region_, other.region_);
}

void Region::Translate(int dx, int dy) {
  cairo_region_translate(region_, dx, dy);
}

void Region::Clip(cairo_t* cr) const {
  const int n = cairo_region_num_rectangles(region_);
  // The rectangles do not overlap, so one path can hold them all under either fill rule. An empty
  // region leaves the path empty, and clipping to that shuts out all drawing.
  cairo_new_path(cr);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region_, i, &r);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  }
  cairo_clip(cr);
}

}  // namespace platform::gfx
