// BitBlt, StretchBlt and AlphaBlend: one transfer of a source rectangle onto a destination
// rectangle, copied or composited, scaled with the filter the stretch mode asks for.
#include <algorithm>
#include <cmath>

#include "platform/gfx/canvas.h"
#include "platform/gfx/diagnostics.h"
#include "platform/win/window.h"

using platform::gfx::CairoPatternPtr;
using platform::gfx::CairoSurfacePtr;
using platform::gfx::Canvas;
using platform::gfx::DeviceContexts;
using platform::gfx::Pixmap;

namespace {

struct Transfer {
  int x, y, w, h;      // destination, client coordinates; negative sizes mirror
  int sx, sy, sw, sh;  // source, the source context's client coordinates
  bool composite;      // over the destination (AlphaBlend) or replacing it
  double alpha;        // constant alpha for compositing
  bool ignoreSourceAlpha;
  cairo_filter_t filter;
};

bool Run(HDC dstDc, HDC srcDc, Transfer t) {
  Canvas canvas(dstDc);
  HDC__* src = DeviceContexts::Instance().Find(srcDc);
  if (!canvas.valid() || !src) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  std::shared_ptr<Pixmap> from = src->Target();
  if (!from) return false;
  if (!canvas.drawable() || t.w == 0 || t.h == 0 || t.sw == 0 || t.sh == 0) return true;

  // Source rectangle on the source surface, trimmed to the surface; the destination shrinks with it.
  const double scaleX = static_cast<double>(t.w) / t.sw, scaleY = static_cast<double>(t.h) / t.sh;
  double sx0 = t.sx + src->origin.x, sy0 = t.sy + src->origin.y;
  double sx1 = sx0 + t.sw, sy1 = sy0 + t.sh;
  const double fullSx0 = sx0, fullSy0 = sy0;
  if (t.sw < 0) std::swap(sx0, sx1);
  if (t.sh < 0) std::swap(sy0, sy1);
  const double cx0 = std::max(sx0, 0.0), cy0 = std::max(sy0, 0.0);
  const double cx1 = std::min(sx1, static_cast<double>(from->width()));
  const double cy1 = std::min(sy1, static_cast<double>(from->height()));
  if (cx1 <= cx0 || cy1 <= cy0) return true;

  // Reading and writing the same pixels: read from a copy.
  std::shared_ptr<Pixmap> source = from;
  if (from == canvas.targetShared()) source = from->Clone();
  if (!source) return false;
  // The program may have written the pixels directly (DIB section bits).
  source->MarkDirty();

  CairoSurfacePtr opaque;
  cairo_surface_t* base = source->surface();
  if (t.ignoreSourceAlpha) {
    opaque.reset(source->CreateOpaqueView());
    base = opaque.get();
  }
  // Sampling stays inside the source rectangle, so a frame of a strip never bleeds into the next.
  CairoSurfacePtr sub(cairo_surface_create_for_rectangle(base, cx0, cy0, cx1 - cx0, cy1 - cy0));
  CairoPatternPtr pattern(cairo_pattern_create_for_surface(sub.get()));
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern.get(), t.filter);

  // Destination point u maps to source point fullS + (u - dst) / scale; the pattern starts at c0.
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, fullSx0 - cx0, fullSy0 - cy0);
  cairo_matrix_scale(&m, 1.0 / scaleX, 1.0 / scaleY);
  cairo_matrix_translate(&m, -t.x, -t.y);
  cairo_pattern_set_matrix(pattern.get(), &m);

  // The destination part that the trimmed source covers.
  auto toDst = [](double s, double fullS, double scale, int d) { return d + (s - fullS) * scale; };
  double dx0 = toDst(t.sw < 0 ? cx1 : cx0, fullSx0, scaleX, t.x),
         dx1 = toDst(t.sw < 0 ? cx0 : cx1, fullSx0, scaleX, t.x);
  double dy0 = toDst(t.sh < 0 ? cy1 : cy0, fullSy0, scaleY, t.y),
         dy1 = toDst(t.sh < 0 ? cy0 : cy1, fullSy0, scaleY, t.y);
  if (dx1 < dx0) std::swap(dx0, dx1);
  if (dy1 < dy0) std::swap(dy0, dy1);
  const RECT box{static_cast<LONG>(std::lround(dx0)), static_cast<LONG>(std::lround(dy0)),
                 static_cast<LONG>(std::lround(dx1)), static_cast<LONG>(std::lround(dy1))};
  if (box.right <= box.left || box.bottom <= box.top) return true;

  cairo_t* cr = canvas.cr();
  cairo_save(cr);
  cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
  cairo_clip(cr);
  cairo_set_source(cr, pattern.get());
  if (t.composite) {
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint_with_alpha(cr, t.alpha);
  } else {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
  }
  cairo_restore(cr);
  canvas.Touch(box);
  return true;
}

// HALFTONE quality: bilinear while the picture shrinks to no less than half its size (video frames
// to their view); a box filter that averages every source pixel below that, so small versions of
// large pictures do not sparkle. Unscaled copies need no filter at all.
cairo_filter_t SmoothFilter(int w, int h, int sw, int sh) {
  if (std::abs(w) == std::abs(sw) && std::abs(h) == std::abs(sh)) return CAIRO_FILTER_NEAREST;
  const bool strongShrink = std::abs(w) * 2 < std::abs(sw) || std::abs(h) * 2 < std::abs(sh);
  return strongShrink ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR;
}

int ModeOf(HDC hdc) {
  HDC__* dc = DeviceContexts::Instance().Find(hdc);
  return dc ? dc->stretchMode : BLACKONWHITE;
}

}  // namespace

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  if (rop != SRCCOPY) {
    platform::gfx::Diagnose("BitBlt: raster operation %#x is not supported", rop);
    return FALSE;
  }
  if (width < 0 || height < 0) return FALSE;
  return Run(dst, src,
             Transfer{x, y, width, height, srcX, srcY, width, height, false, 1.0, false,
                      CAIRO_FILTER_NEAREST})
             ? TRUE
             : FALSE;
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
  if (rop != SRCCOPY) {
    platform::gfx::Diagnose("StretchBlt: raster operation %#x is not supported", rop);
    return FALSE;
  }
  const cairo_filter_t filter =
      ModeOf(dst) == HALFTONE ? SmoothFilter(width, height, srcWidth, srcHeight) : CAIRO_FILTER_NEAREST;
  return Run(dst, src,
             Transfer{x, y, width, height, srcX, srcY, srcWidth, srcHeight, false, 1.0, false, filter})
             ? TRUE
             : FALSE;
}

int SetStretchBltMode(HDC hdc, int mode) {
  HDC__* dc = DeviceContexts::Instance().Find(hdc);
  if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  const int old = dc->stretchMode;
  dc->stretchMode = mode;
  return old;
}

int GetStretchBltMode(HDC hdc) {
  HDC__* dc = DeviceContexts::Instance().Find(hdc);
  return dc ? dc->stretchMode : 0;
}

BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, BLENDFUNCTION blend) {
  HDC__* s = DeviceContexts::Instance().Find(src);
  auto from = s ? s->Target() : nullptr;
  // As documented: negative sizes, a source rectangle outside the source surface or another blend
  // operation fail.
  if (!from || blend.BlendOp != AC_SRC_OVER || width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0 ||
      srcX + s->origin.x < 0 || srcY + s->origin.y < 0 || srcX + s->origin.x + srcWidth > from->width() ||
      srcY + s->origin.y + srcHeight > from->height()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool halftone = s->stretchMode == HALFTONE || ModeOf(dst) == HALFTONE;
  const bool scaled = width != srcWidth || height != srcHeight;
  const cairo_filter_t filter = !scaled    ? CAIRO_FILTER_NEAREST
                                : halftone ? SmoothFilter(width, height, srcWidth, srcHeight)
                                           : CAIRO_FILTER_FAST;
  return Run(dst, src,
             Transfer{x, y, width, height, srcX, srcY, srcWidth, srcHeight, true,
                      blend.SourceConstantAlpha / 255.0, (blend.AlphaFormat & AC_SRC_ALPHA) == 0, filter})
             ? TRUE
             : FALSE;
}
