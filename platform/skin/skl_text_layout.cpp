/*
 * Holds one Pango layout with the text, format and box size it was made for, so that Find returns
 * it only on a match, Keep replaces it and Reset drops the one reference owned here.
 */
#include "platform/skin/skl_text_layout.h"

#include <pango/pango.h>

namespace skl {

namespace {

bool SameLayout(const TextFormat& a, const TextFormat& b) {
  return a.face == b.face && a.pixelSize == b.pixelSize && a.bold == b.bold && a.italic == b.italic &&
         a.underline == b.underline && a.halign == b.halign && a.wrap == b.wrap && a.ellipsis == b.ellipsis;
}

}  // namespace

TextLayout::~TextLayout() {
  Reset();
}

PangoLayout* TextLayout::Find(std::u16string_view text, const TextFormat& format, int width,
                              int height) const {
  if (!layout_ || width != width_ || text != text_ || !SameLayout(format, format_)) return nullptr;
  // The height limits a wrapped text that ends in an ellipsis only.
  if (format.wrap && format.ellipsis && height != height_) return nullptr;
  return layout_;
}

void TextLayout::Keep(PangoLayout* layout, std::u16string_view text, const TextFormat& format, int width,
                      int height) {
  // Referenced before Reset, because `layout` may be the very one already kept, and Reset could
  // then release its last reference.
  if (layout) g_object_ref(layout);
  Reset();
  layout_ = layout;
  text_.assign(text);
  format_ = format;
  width_ = width;
  height_ = height;
}

void TextLayout::Reset() {
  if (layout_) g_object_unref(layout_);
  layout_ = nullptr;
}

}  // namespace skl
