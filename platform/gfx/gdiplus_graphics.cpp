// GDI+ Graphics: where it draws (a device context or a picture) and the picture drawing calls.
#include <cmath>
#include <optional>
#include <utility>

#include "platform/gfx/canvas.h"
#include "platform/gfx/gdiplus.h"
#include "platform/gfx/graphics_target.h"

using platform::gfx::Pixmap;

namespace Gdiplus {

// Sets up one drawing call. For a device context, ok can be true while cr is null: the handle is
// valid but there is nothing to draw on, and callers then return Ok without drawing. pixels_ is
// filled only when both hold, so check cr before using it.
Graphics::Target::Target(HDC hdc, Image* image) {
  if (hdc) {
    canvas_.emplace(hdc);
    ok_ = canvas_->valid();
    cr_ = canvas_->cr();
    if (ok_ && cr_) pixels_ = canvas_->targetShared();
    return;
  }
  pixels_ = image ? image->Pixels() : nullptr;
  ok_ = pixels_ != nullptr;
  if (ok_) {
    // own_ destroys this context together with the Target; cr_ merely borrows it, as it borrows
    // the canvas's context in the other case.
    own_.reset(cairo_create(pixels_->surface()));
    cr_ = own_.get();
  }
}

// Reports the changed area to the canvas, rounded outwards so that partly covered pixels count: x
// 1.2 with width 3.1 becomes 1 to 5. Pictures have no canvas and need no report.
void Graphics::Target::Touch(double x, double y, double w, double h) {
  if (!canvas_ || !cr_) return;
  canvas_->Touch(RECT{static_cast<LONG>(std::floor(x)), static_cast<LONG>(std::floor(y)),
                      static_cast<LONG>(std::ceil(x + w)), static_cast<LONG>(std::ceil(y + h))});
}

// An unknown handle still yields an object; the error waits in GetLastStatus. The drawing calls
// test the target again, because a context can go away after this check.
Graphics::Graphics(HDC hdc) : hdc_(hdc) {
  if (!platform::gfx::DeviceContexts::Instance().Find(hdc_)) lastStatus_ = InvalidParameter;
}

Graphics::Graphics(Image* image) : image_(image) {
  if (!image || !image->Pixels()) lastStatus_ = InvalidParameter;
}

Graphics* Graphics::FromHDC(HDC hdc) {
  // Ownership passes to the caller, also when the handle is bad, so the result is checked by its
  // status and not for null.
  return std::make_unique<Graphics>(hdc).release();
}
Graphics* Graphics::FromImage(Image* image) {
  return std::make_unique<Graphics>(image).release();
}
Graphics::~Graphics() = default;

Status Graphics::GetLastStatus() {
  // Reading clears the error: a second call straight after returns Ok.
  return std::exchange(lastStatus_, Ok);
}

Status Graphics::SetInterpolationMode(InterpolationMode mode) {
  // Default is resolved here, so DrawPart does not have to handle it.
  interpolation_ = mode == InterpolationModeDefault ? InterpolationModeBilinear : mode;
  return Ok;
}

Status Graphics::SetSmoothingMode(SmoothingMode) {
  return Ok;
}

Status Graphics::SetTextRenderingHint(TextRenderingHint hint) {
  textHint_ = hint;
  return Ok;
}

Status Graphics::SetCompositingMode(CompositingMode mode) {
  compositing_ = mode;
  return Ok;
}

Status Graphics::Clear(const Color& color) {
  Target t(hdc_, image_);
  if (!t.ok()) return Fail(InvalidParameter);
  if (!t.cr()) return Ok;
  cairo_t* cr = t.cr();
  cairo_save(cr);
  // SOURCE overwrites colour and alpha, so clearing with a transparent colour really empties the
  // target; OVER would leave it unchanged. The compositing mode plays no part, while a clip
  // already set on the context still applies.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  platform::gfx::SetSourceArgb(cr, color.GetValue());
  cairo_paint(cr);
  cairo_restore(cr);
  t.Touch(0, 0, t.pixels()->width(), t.pixels()->height());
  return Ok;
}

Status Graphics::DrawPart(Image* image, REAL x, REAL y, REAL w, REAL h, REAL sx, REAL sy, REAL sw, REAL sh) {
  if (!image || !image->Pixels()) return Fail(InvalidParameter);
  Target t(hdc_, image_);
  if (!t.ok()) return Fail(InvalidParameter);
  // Empty rectangles are not errors. Leaving here also protects the divisions by w, h, sw and sh
  // below.
  if (!t.cr() || w == 0 || h == 0 || sw <= 0 || sh <= 0) return Ok;
  std::shared_ptr<Pixmap> src = image->Pixels();
  // Drawing a picture into itself reads from a copy.
  if (src == t.pixels()) src = src->Clone();
  if (!src) return Fail(OutOfMemory);
  src->MarkDirty();

  // Sample only inside the source rectangle (trimmed to the picture).
  const double cx0 = std::max<double>(sx, 0), cy0 = std::max<double>(sy, 0);
  // Example used below: a picture 100 wide, sx -10, sw 50, drawn to x 0 with w 100. The trimmed
  // source runs from cx0 = 0 to cx1 = 40.
  const double cx1 = std::min<double>(sx + sw, src->width()), cy1 = std::min<double>(sy + sh, src->height());
  if (cx1 <= cx0 || cy1 <= cy0) return Ok;
  platform::gfx::CairoSurfacePtr sub(
      cairo_surface_create_for_rectangle(src->surface(), cx0, cy0, cx1 - cx0, cy1 - cy0));
  platform::gfx::CairoPatternPtr pattern(cairo_pattern_create_for_surface(sub.get()));
  // With PAD, filtering at the border repeats the edge pixels; otherwise a scaled picture would
  // fade to transparent along its edges. The sub-surface keeps neighbouring pixels of the picture,
  // such as the next image in a strip, from bleeding in.
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
  // Unscaled parts use the nearest filter, which copies pixels without softening them. The
  // tolerance absorbs float rounding in the sizes.
  const bool scaled = std::fabs(w - sw) > 1e-3 || std::fabs(h - sh) > 1e-3;
  cairo_filter_t filter = CAIRO_FILTER_NEAREST;
  if (scaled && interpolation_ != InterpolationModeNearestNeighbor)
    filter = interpolation_ == InterpolationModeHighQuality ||
                     interpolation_ == InterpolationModeHighQualityBicubic ||
                     interpolation_ == InterpolationModeHighQualityBilinear ||
                     interpolation_ == InterpolationModeBicubic
                 ? CAIRO_FILTER_GOOD
                 : CAIRO_FILTER_BILINEAR;
  cairo_pattern_set_filter(pattern.get(), filter);
  cairo_matrix_t m;
  // A cairo pattern matrix goes from target to source, and the step added last is applied first:
  // subtract x, scale by sw / w, add sx - cx0. In the example target 20 becomes 20 * 0.5 - 10 = 0,
  // the first pixel of the sub-surface.
  cairo_matrix_init_translate(&m, sx - cx0, sy - cy0);
  cairo_matrix_scale(&m, sw / w, sh / h);
  cairo_matrix_translate(&m, -x, -y);
  cairo_pattern_set_matrix(pattern.get(), &m);

  // The target area shrinks with the trimmed source, so the rest keeps its scale and place: dx0 =
  // 0 + 10 * 100 / 50 = 20, and dw = 40 * 100 / 50 = 80.
  const double dx0 = x + (cx0 - sx) * w / sw, dy0 = y + (cy0 - sy) * h / sh;
  const double dw = (cx1 - cx0) * w / sw, dh = (cy1 - cy0) * h / sh;
  cairo_t* cr = t.cr();
  cairo_save(cr);
  cairo_rectangle(cr, dx0, dy0, dw, dh);
  // The clip is what bounds the paint: the padded pattern has no end of its own and would cover
  // the whole target.
  cairo_clip(cr);
  cairo_set_source(cr, pattern.get());
  cairo_set_operator(cr,
                     compositing_ == CompositingModeSourceCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
  cairo_paint(cr);
  cairo_restore(cr);
  t.Touch(dx0, dy0, dw, dh);
  return Ok;
}

Status Graphics::DrawImage(Image* image, INT x, INT y) {
  return DrawImage(image, static_cast<REAL>(x), static_cast<REAL>(y));
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y) {
  // Tested here because the size is read before DrawPart can make its own check.
  if (!image) return Fail(InvalidParameter);
  const REAL w = static_cast<REAL>(image->GetWidth()), h = static_cast<REAL>(image->GetHeight());
  return DrawPart(image, x, y, w, h, 0, 0, w, h);
}

Status Graphics::DrawImage(Image* image, const Point& point) {
  return DrawImage(image, point.X, point.Y);
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height) {
  return DrawImage(image, RectF(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                                static_cast<REAL>(height)));
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height) {
  return DrawImage(image, RectF(x, y, width, height));
}

Status Graphics::DrawImage(Image* image, const Rect& dst) {
  return DrawImage(image, RectF(static_cast<REAL>(dst.X), static_cast<REAL>(dst.Y),
                                static_cast<REAL>(dst.Width), static_cast<REAL>(dst.Height)));
}

Status Graphics::DrawImage(Image* image, const RectF& dst) {
  if (!image) return Fail(InvalidParameter);
  return DrawPart(image, dst.X, dst.Y, dst.Width, dst.Height, 0, 0, static_cast<REAL>(image->GetWidth()),
                  static_cast<REAL>(image->GetHeight()));
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT srcX, INT srcY, INT srcWidth, INT srcHeight,
                           Unit unit) {
  // Source coordinates are used as pixels without conversion, so units that would need one, such
  // as UnitInch, are refused.
  if (unit != UnitPixel && unit != UnitWorld) return Fail(NotImplemented);
  // Source and target sizes are equal, so DrawPart takes its unscaled path whatever the
  // interpolation mode.
  return DrawPart(image, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(srcWidth),
                  static_cast<REAL>(srcHeight), static_cast<REAL>(srcX), static_cast<REAL>(srcY),
                  static_cast<REAL>(srcWidth), static_cast<REAL>(srcHeight));
}

Status Graphics::DrawImage(Image* image, const Rect& dst, INT srcX, INT srcY, INT srcWidth, INT srcHeight,
                           Unit unit, const ImageAttributes* attributes, void* callback, void* callbackData) {
  return DrawImage(image,
                   RectF(static_cast<REAL>(dst.X), static_cast<REAL>(dst.Y), static_cast<REAL>(dst.Width),
                         static_cast<REAL>(dst.Height)),
                   static_cast<REAL>(srcX), static_cast<REAL>(srcY), static_cast<REAL>(srcWidth),
                   static_cast<REAL>(srcHeight), unit, attributes, callback, callbackData);
}

Status Graphics::DrawImage(Image* image, const RectF& dst, REAL srcX, REAL srcY, REAL srcWidth,
                           REAL srcHeight, Unit unit, const ImageAttributes*, void*, void*) {
  // The INT overload above also arrives here, so this one test covers both.
  if (unit != UnitPixel && unit != UnitWorld) return Fail(NotImplemented);
  return DrawPart(image, dst.X, dst.Y, dst.Width, dst.Height, srcX, srcY, srcWidth, srcHeight);
}

}  // namespace Gdiplus
