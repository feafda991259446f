// Where a GDI+ Graphics draws for the duration of one call: a device context (through a Canvas,
// clipped and offset as the context is) or a picture's pixels.
#pragma once

#include <optional>

#include "platform/gfx/canvas.h"
#include "platform/gfx/gdiplus.h"

class Gdiplus::Graphics::Target {
 public:
  Target(HDC hdc, Image* image);
  // False for a bad context or picture; cr() is null for a context without pixels (nothing drawn).
  bool ok() const { return ok_; }
  cairo_t* cr() const { return cr_; }
  const std::shared_ptr<platform::gfx::Pixmap>& pixels() const { return pixels_; }
  // Records a drawn area (for presenting window contexts).
  void Touch(double x, double y, double w, double h);

 private:
  std::optional<platform::gfx::Canvas> canvas_;
  platform::gfx::CairoPtr own_;
  cairo_t* cr_ = nullptr;
  std::shared_ptr<platform::gfx::Pixmap> pixels_;
  bool ok_ = false;
};
