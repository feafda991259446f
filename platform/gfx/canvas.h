// A Cairo context on what a device context draws on, in the context's own (client) coordinates
// and clipped as the context is. Each GDI drawing call makes one for its duration.
#pragma once

#include "platform/gfx/device_context.h"

namespace platform::gfx {

class Canvas {
 public:
  explicit Canvas(HDC hdc);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // False for an unknown context; `drawable` is false when it has no pixels to draw on (a screen
  // context): the call then succeeds without drawing.
  bool valid() const { return dc_ != nullptr; }
  bool drawable() const { return cr_ != nullptr; }

  HDC__& dc() const { return *dc_; }
  cairo_t* cr() const { return cr_; }
  Pixmap& target() const { return *target_; }
  std::shared_ptr<Pixmap> targetShared() const { return target_; }

  // Records that the client rectangle `r` was drawn (for presenting window contexts).
  void Touch(const RECT& r);

 private:
  HDC__* dc_ = nullptr;
  std::shared_ptr<Pixmap> target_;
  cairo_t* cr_ = nullptr;
};

// COLORREF as Cairo's source colour, opaque.
void SetSourceColor(cairo_t* cr, COLORREF color);
// A straight-alpha 0xAARRGGBB colour (a GDI+ Color's value) as Cairo's source colour.
void SetSourceArgb(cairo_t* cr, uint32_t argb);

}  // namespace platform::gfx
