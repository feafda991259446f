// Drawing placeholder art: a picture of a given size with a Cairo context and a few shapes and
// labels in the flat, rounded style every placeholder shares.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/pixmap.h"

namespace art {

struct Rgba {
  double r, g, b, a = 1.0;
  Rgba Lighter(double amount) const {
    return {r + (1 - r) * amount, g + (1 - g) * amount, b + (1 - b) * amount, a};
  }
  Rgba Darker(double amount) const { return {r * (1 - amount), g * (1 - amount), b * (1 - amount), a}; }
  Rgba WithAlpha(double alpha) const { return {r, g, b, alpha}; }
};

// A colour around the wheel: hue in degrees, saturation and value 0..1.
Rgba Hsv(double hue, double saturation, double value);

enum class Align { kLeft, kCenter, kRight };

class Sketch {
 public:
  Sketch(int width, int height);
  ~Sketch();
  Sketch(const Sketch&) = delete;
  Sketch& operator=(const Sketch&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  cairo_t* cr() const { return cr_; }
  std::shared_ptr<platform::gfx::Pixmap> pixels() const { return pixels_; }

  void Fill(Rgba c);
  void RoundRect(double x, double y, double w, double h, double radius, Rgba fill);
  // Top-to-bottom gradient with a thin darker outline.
  void Panel(double x, double y, double w, double h, double radius, Rgba top, Rgba bottom);
  void Circle(double cx, double cy, double r, Rgba fill);
  void Ring(double cx, double cy, double r, double width, Rgba stroke);
  void Star(double cx, double cy, double outer, double inner, int points, double rotation, Rgba fill);
  // UTF-8 text in the box; `px` is the em height. Bold text gets a soft dark outline when
  // `outline` is set, so it reads on any background.
  void Text(const std::string& utf8, double x, double y, double w, double h, double px, Rgba color,
            bool bold = false, Align align = Align::kCenter, bool outline = false);

  std::vector<uint8_t> Png() const;

 private:
  int width_, height_;
  std::shared_ptr<platform::gfx::Pixmap> pixels_;
  cairo_t* cr_;
};

// UTF-8 from a u8 literal.
inline std::string U8(const char8_t* s) {
  return reinterpret_cast<const char*>(s);
}

}  // namespace art
