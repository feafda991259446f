// A text's Pango layout kept between paints: a label lays its text out again only when the text,
// its font or the box's size changes, not on every paint of its window.
#pragma once

#include <string>
#include <string_view>

#include "platform/skin/skl_paint.h"

typedef struct _PangoLayout PangoLayout;

namespace skl {

class TextLayout {
 public:
  TextLayout() = default;
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  // The kept layout when it was made for this text, format and box size; else null. The colour
  // and the vertical alignment are drawing choices, not the layout's.
  PangoLayout* Find(std::u16string_view text, const TextFormat& format, int width, int height) const;
  // Keeps `layout` (a reference of its own) for these.
  void Keep(PangoLayout* layout, std::u16string_view text, const TextFormat& format, int width, int height);
  void Reset();

 private:
  PangoLayout* layout_ = nullptr;
  std::u16string text_;
  TextFormat format_;
  int width_ = 0, height_ = 0;
};

}  // namespace skl
