// Drawing of the library on a Cairo context: fills, frames, pictures (stretched, nine-grid,
// frame strips) and text through Pango. Colours are 0xAARRGGBB, rectangles exclude their right and
// bottom edges as GDI's do.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>

#include "platform/skin/skl_image.h"
#include "platform/win/types.h"

namespace skl {

enum class HAlign { kLeft, kCenter, kRight };
enum class VAlign { kTop, kCenter, kBottom };

struct TextFormat {
  std::u16string face = u"宋体";
  int pixelSize = 12;
  uint32_t color = 0xFF000000;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  HAlign halign = HAlign::kLeft;
  VAlign valign = VAlign::kCenter;
  bool wrap = false;
  bool ellipsis = true;
};

// Pango's family list for a Windows face name: the CJK faces the programs name map to the CJK
// fonts installed here.
std::string FontFamiliesFor(std::u16string_view face);

// 0xAARRGGBB from a COLORREF (opaque).
inline uint32_t ArgbOf(COLORREF c) {
  return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

struct NineGrid {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class TextLayout;

// Texts laid out by Painter::Text in this process, for tests.
int TextsLaidOut();

class Painter {
 public:
  explicit Painter(cairo_t* cr) : cr_(cr) {}
  cairo_t* cr() const { return cr_; }

  void Fill(const RECT& r, uint32_t argb);
  void FillRound(const RECT& r, double radius, uint32_t argb);
  void FrameRound(const RECT& r, double radius, uint32_t argb, double width = 1.0);
  void Gradient(const RECT& r, uint32_t topArgb, uint32_t bottomArgb, double radius);
  void Line(double x1, double y1, double x2, double y2, uint32_t argb, double width = 1.0);

  // `src` within the pixmap, stretched onto `dst`; with margins the corners keep their size.
  void Picture(const platform::gfx::Pixmap& pixmap, const RECT& src, const RECT& dst, double alpha = 1.0,
               const NineGrid* grid = nullptr);
  void Picture(const platform::gfx::Pixmap& pixmap, const RECT& dst, double alpha = 1.0);

  // With `kept`, the layout is taken from it when it still fits and kept in it when made.
  void Text(std::u16string_view text, const RECT& box, const TextFormat& format, TextLayout* kept = nullptr);
  // Width and height of the text laid out at `wrapWidth` (-1: one line).
  SIZE Measure(std::u16string_view text, const TextFormat& format, int wrapWidth = -1) const;

  void Save() { cairo_save(cr_); }
  void Restore() { cairo_restore(cr_); }
  void Clip(const RECT& r);

 private:
  cairo_t* cr_;
};

void SetSourceArgb(cairo_t* cr, uint32_t argb);

// Width and height of a text laid out at `wrapWidth` (-1: one line), without a surface.
SIZE MeasureText(std::u16string_view text, const TextFormat& format, int wrapWidth = -1);

}  // namespace skl
