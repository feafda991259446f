// Brushes, pens, fills and outlines, regions and clipping.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "platform/gfx/canvas.h"
#include "platform/gfx/gdi_objects.h"
#include "platform/gfx/paths.h"
#include "platform/win/window.h"

using platform::gfx::BrushColor;
using platform::gfx::BrushObject;
using platform::gfx::Canvas;
using platform::gfx::DeviceContexts;
using platform::gfx::GdiObjects;
using platform::gfx::PenObject;
using platform::gfx::Region;
using platform::gfx::RegionObject;
using platform::gfx::SetSourceColor;

namespace {

// Right and bottom are exclusive, so equal edges hold no pixels; reversed edges count as empty
// too.
bool EmptyRect(int l, int t, int r, int b) {
  return r <= l || b <= t;
}

// Fills the current path with the context's brush, when it has one.
void FillWithBrush(const Canvas& c) {
  COLORREF color;
  if (!BrushColor(c.dc().brush, &color)) return;
  SetSourceColor(c.cr(), color);
  // The path is kept because Shape strokes the same one next.
  cairo_fill_preserve(c.cr());
}

// Strokes the current path with the context's pen, when it draws.
void StrokeWithPen(const Canvas& c) {
  auto* pen = GdiObjects::Instance().Get<PenObject>(c.dc().pen);
  if (!pen || pen->style == PS_NULL) return;
  cairo_t* cr = c.cr();
  SetSourceColor(cr, pen->color);
  // A pen of width 0 still draws a line one unit wide.
  cairo_set_line_width(cr, std::max(1, pen->width));
  if (pen->style == PS_DASH) {
    const double dash[] = {6, 2};
    cairo_set_dash(cr, dash, 2, 0);
  } else if (pen->style == PS_DOT) {
    const double dot[] = {1, 1};
    cairo_set_dash(cr, dot, 2, 0);
  }
  cairo_stroke_preserve(cr);
  // The dash pattern stays in the cairo context, so it is cleared to keep the next stroke solid.
  cairo_set_dash(cr, nullptr, 0, 0);
}

// Half the pen width: outlines lie inside the shape's box, as GDI draws them.
double PenInset(const Canvas& c) {
  auto* pen = GdiObjects::Instance().Get<PenObject>(c.dc().pen);
  // A stroke reaches half its width to each side of the path. With a pen of width 3 the path moves
  // in by 1.5, and the stroke's outer edge then meets the box.
  return !pen || pen->style == PS_NULL ? 0.0 : std::max(1, pen->width) / 2.0;
}

// Draws the rectangle, ellipse and rounded rectangle alike: a negative rx selects the ellipse,
// otherwise rx and ry are corner radii. FALSE means an invalid context; having nothing to draw
// still counts as success.
BOOL Shape(HDC hdc, int l, int t, int r, int b, double rx, double ry) {
  Canvas c(hdc);
  if (!c.valid()) return FALSE;
  if (!c.drawable() || EmptyRect(l, t, r, b)) return TRUE;
  cairo_t* cr = c.cr();
  const double inset = PenInset(c);
  cairo_new_path(cr);
  if (rx < 0) {  // ellipse
    cairo_save(cr);
    cairo_translate(cr, (l + r) / 2.0, (t + b) / 2.0);
    // The floor of 0.5 keeps the scale above zero, since cairo cannot invert a zero scale. A box 2
    // wide with a pen of 3 would give 1 - 1.5 = -0.5.
    cairo_scale(cr, std::max(0.5, (r - l) / 2.0 - inset), std::max(0.5, (b - t) / 2.0 - inset));
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The scale is undone before stroking, or it would stretch the pen width as well. The path
    // itself survives the restore.
    cairo_restore(cr);
  } else {
    const double left = l + inset, top = t + inset;
    platform::gfx::AddRoundedRectPath(cr, left, top, (r - inset) - left, (b - inset) - top, rx, ry);
  }
  // The fill goes first so that the outline covers its edge.
  FillWithBrush(c);
  StrokeWithPen(c);
  // Both helpers preserve the path, so it is dropped here; FillRect and FrameRect add to the
  // current path without clearing it.
  cairo_new_path(cr);
  c.Touch(RECT{l, t, r, b});
  return TRUE;
}

// Lets `change` edit the context's clip in place, then reports its kind. No clip at all counts as
// SIMPLEREGION.
int ApplyClip(HDC hdc, const std::function<void(std::optional<Region>&)>& change) {
  HDC__* dc = DeviceContexts::Instance().Find(hdc);
  if (!dc) return ERROR;
  change(dc->clip);
  return !dc->clip ? SIMPLEREGION : dc->clip->Kind();
}

HRGN NewRegion(Region r) {
  return GdiObjects::Instance().Add(std::make_unique<RegionObject>(std::move(r)));
}

}  // namespace

HBRUSH CreateSolidBrush(COLORREF color) {
  // Only the low three bytes, the colour channels, are kept: 0x020000FF is stored as 0x0000FF.
  return GdiObjects::Instance().Add(std::make_unique<BrushObject>(color & 0xFFFFFF, false));
}

HPEN CreatePen(int style, int width, COLORREF color) {
  return GdiObjects::Instance().Add(std::make_unique<PenObject>(style, width, color & 0xFFFFFF));
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  Canvas c(hdc);
  COLORREF color;
  // A brush that yields no colour fails the call, whereas an empty rectangle or an undrawable
  // context returns 1.
  if (!c.valid() || !rect || !BrushColor(brush, &color)) return 0;
  if (!c.drawable() || EmptyRect(rect->left, rect->top, rect->right, rect->bottom)) return 1;
  cairo_t* cr = c.cr();
  cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  SetSourceColor(cr, color);
  // SOURCE replaces the pixels, alpha included, instead of blending over them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_fill(cr);
  c.Touch(*rect);
  return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  Canvas c(hdc);
  COLORREF color;
  if (!c.valid() || !rect || !BrushColor(brush, &color)) return 0;
  if (!c.drawable() || EmptyRect(rect->left, rect->top, rect->right, rect->bottom)) return 1;
  cairo_t* cr = c.cr();
  const double w = rect->right - rect->left, h = rect->bottom - rect->top;
  cairo_rectangle(cr, rect->left, rect->top, w, h);
  // Under the even-odd rule the inner rectangle becomes a hole, leaving a border one unit wide: a
  // 10 x 6 frame has an 8 x 4 hole. At a width or height of 2 or less the hole vanishes and the
  // frame is solid.
  cairo_rectangle(cr, rect->left + 1, rect->top + 1, std::max(0.0, w - 2), std::max(0.0, h - 2));
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  SetSourceColor(cr, color);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_fill(cr);
  c.Touch(*rect);
  return 1;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  return Shape(hdc, left, top, right, bottom, 0, 0);
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  return Shape(hdc, left, top, right, bottom, -1, -1);
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  // The caller gives the corner ellipse's full width and height; Shape takes radii.
  return Shape(hdc, left, top, right, bottom, ellipseWidth / 2.0, ellipseHeight / 2.0);
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
  HDC__* dc = DeviceContexts::Instance().Find(hdc);
  if (!dc) return FALSE;
  if (previous) *previous = dc->penPosition;
  dc->penPosition = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  Canvas c(hdc);
  if (!c.valid()) return FALSE;
  const POINT from = c.dc().penPosition;
  // The position moves even when nothing can be drawn, so a following LineTo starts from the right
  // point.
  c.dc().penPosition = POINT{x, y};
  if (!c.drawable()) return TRUE;
  cairo_t* cr = c.cr();
  cairo_new_path(cr);
  // The half unit puts the line through pixel centres: a line of width 1 at y = 3 covers exactly 3
  // to 4.
  cairo_move_to(cr, from.x + 0.5, from.y + 0.5);
  cairo_line_to(cr, x + 0.5, y + 0.5);
  StrokeWithPen(c);
  cairo_new_path(cr);
  auto* pen = GdiObjects::Instance().Get<PenObject>(c.dc().pen);
  const int w = pen ? std::max(1, pen->width) : 1;
  // The box grows by the pen width on each side, plus 1 because right and bottom are exclusive.
  // From (2, 5) to (8, 5) with width 1 it is {1, 4, 10, 7}.
  c.Touch(RECT{std::min(from.x, x) - w, std::min(from.y, y) - w, std::max(from.x, x) + w + 1,
               std::max(from.y, y) + w + 1});
  return TRUE;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  // The corners may come in any order here, while reversed edges give CreateRoundRectRgn and
  // CreateEllipticRgn an empty region.
  return NewRegion(Region(
      RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)}));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  return NewRegion(Region::RoundRect(left, top, right, bottom, ellipseWidth, ellipseHeight));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  return NewRegion(Region::Ellipse(left, top, right, bottom));
}

int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
  auto& objects = GdiObjects::Instance();
  auto* d = objects.Get<RegionObject>(dst);
  auto* a = objects.Get<RegionObject>(src1);
  auto* b = objects.Get<RegionObject>(src2);
  // The destination must already be a region, and the second source may be missing only for
  // RGN_COPY.
  if (!d || !a || (mode != RGN_COPY && !b)) return ERROR;
  // Working on a copy lets dst be one of the sources, and an unknown mode leaves dst unchanged.
  Region result = a->region;
  switch (mode) {
    case RGN_AND: result.Intersect(b->region); break;
    case RGN_OR: result.Unite(b->region); break;
    case RGN_XOR: result.Xor(b->region); break;
    case RGN_DIFF: result.Subtract(b->region); break;
    case RGN_COPY: break;
    default: return ERROR;
  }
  d->region = std::move(result);
  return d->region.Kind();
}

BOOL PtInRegion(HRGN region, int x, int y) {
  auto* r = GdiObjects::Instance().Get<RegionObject>(region);
  return r && r->region.Contains(x, y) ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, RECT* box) {
  auto* r = GdiObjects::Instance().Get<RegionObject>(region);
  if (!r || !box) return ERROR;
  *box = r->region.Bounds();
  return r->region.Kind();
}

int SelectClipRgn(HDC hdc, HRGN region) {
  auto* r = GdiObjects::Instance().Get<RegionObject>(region);
  // A null handle removes the clip; a handle that is not a region is an error and leaves the clip
  // alone.
  if (region && !r) return ERROR;
  return ApplyClip(hdc, [&](std::optional<Region>& clip) {
    if (r)
      clip = r->region;
    else
      clip.reset();
  });
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  HDC__* dc = DeviceContexts::Instance().Find(hdc);
  if (!dc) return ERROR;
  return ApplyClip(hdc, [&](std::optional<Region>& clip) {
    const RECT r{left, top, right, bottom};
    if (clip) {
      clip->Intersect(r);
      return;
    }
    // Without a clip region the whole surface is drawable.
    auto target = dc->Target();
    // The clip is kept relative to the origin, so the surface's edges are shifted by it. A 100 x
    // 50 surface with origin (10, 20) becomes {-10, -20, 90, 30}. Without a target the size is
    // zero and the clip ends up empty.
    Region whole(RECT{-dc->origin.x, -dc->origin.y, (target ? target->width() : 0) - dc->origin.x,
                      (target ? target->height() : 0) - dc->origin.y});
    whole.Intersect(r);
    clip = std::move(whole);
  });
}

int GetClipBox(HDC hdc, RECT* box) {
  HDC__* dc = DeviceContexts::Instance().Find(hdc);
  if (!dc || !box) return ERROR;
  auto target = dc->Target();
  Region area(RECT{0, 0, target ? target->width() : 0, target ? target->height() : 0});
  if (dc->visible) area.Intersect(*dc->visible);
  // `visible` is measured from the surface's corner and the clip from the origin, so the shift has
  // to fall between the two intersections.
  area.Translate(-dc->origin.x, -dc->origin.y);
  if (dc->clip) area.Intersect(*dc->clip);
  *box = area.Bounds();
  return area.Kind();
}
