// GDI+ text: font families, fonts, string formats, DrawString and MeasureString.
#include <cmath>
#include <cstring>

#include "platform/gfx/fonts.h"
#include "platform/gfx/gdi_objects.h"
#include "platform/gfx/gdiplus.h"
#include "platform/gfx/graphics_target.h"
#include "platform/win/wstr.h"

using platform::gfx::FontCatalog;

namespace Gdiplus {

FontFamily::FontFamily() = default;

// name_ keeps the name that was asked for, and GetFamilyName reports it. family_ is what the
// catalog chose for that name, and fonts built from this family draw with it.
FontFamily::FontFamily(const WCHAR* name, const FontCollection*) {
  if (!name) return;
  name_ = name;
  family_ = FontCatalog::Instance().FamilyFor(name_);
  available_ = FontCatalog::Instance().IsAvailable(name_);
}

// The shared object is built on the first call and belongs to this function, so callers must not
// delete it. It skips the catalog and counts as available.
const FontFamily* FontFamily::GenericSansSerif() {
  static const FontFamily family = [] {
    FontFamily f;
    f.name_ = u"sans-serif";
    f.family_ = "sans-serif";
    f.available_ = true;
    return f;
  }();
  return &family;
}

const FontFamily* FontFamily::GenericSerif() {
  static const FontFamily family = [] {
    FontFamily f;
    f.name_ = u"serif";
    f.family_ = "serif";
    f.available_ = true;
    return f;
  }();
  return &family;
}

Status FontFamily::GetFamilyName(WCHAR name[32], LANGID) const {
  if (!name) return InvalidParameter;
  // The caller's array holds 32 units including the terminator, so a longer name is cut to its
  // first 31.
  const size_t n = std::min<size_t>(name_.size(), 31);
  std::copy_n(name_.data(), n, name);
  name[n] = 0;
  return Ok;
}

// Construction can't fail visibly, so the outcome goes into status_, which Graphics::Text checks
// before it uses the font. An unavailable family takes precedence over a bad size.
Font::Font(const WCHAR* familyName, REAL emSize, INT style, Unit unit, const FontCollection*)
    : size_(emSize), style_(style), unit_(unit), weight_((style & FontStyleBold) ? FW_BOLD : FW_NORMAL) {
  const FontFamily family(familyName);
  family_ = family.family();
  if (!family.IsAvailable())
    status_ = FontFamilyNotFound;
  else if (emSize <= 0)
    status_ = InvalidParameter;
}

Font::Font(const FontFamily* family, REAL emSize, INT style, Unit unit)
    : size_(emSize), style_(style), unit_(unit), weight_((style & FontStyleBold) ? FW_BOLD : FW_NORMAL) {
  if (!family || !family->IsAvailable()) {
    status_ = FontFamilyNotFound;
    return;
  }
  family_ = family->family();
  if (emSize <= 0) status_ = InvalidParameter;
}

Font::Font(HDC, const LOGFONTW* logfont) {
  if (!logfont) {
    status_ = InvalidParameter;
    return;
  }
  FromLogFont(*logfont);
}

// The handle is needed only during this call, because the font is built from the LOGFONT it refers
// to and does not keep the handle.
Font::Font(HDC, HFONT font) {
  auto* f = platform::gfx::GdiObjects::Instance().Get<platform::gfx::FontObject>(font);
  if (!f) {
    status_ = InvalidParameter;
    return;
  }
  FromLogFont(f->logfont);
}

void Font::FromLogFont(const LOGFONTW& lf) {
  const platform::gfx::FontRequest request = platform::gfx::FontRequestFromLogFont(lf);
  family_ = request.family;
  size_ = static_cast<REAL>(request.pixelSize);
  unit_ = UnitPixel;
  weight_ = request.weight;
  // weight_ holds the exact weight and is what Text asks for, while style_ only knows bold from
  // FW_BOLD (700) upwards. A weight of 600 is therefore requested as 600 although GetStyle does
  // not report bold.
  style_ = (request.weight >= FW_BOLD ? FontStyleBold : 0) | (request.italic ? FontStyleItalic : 0) |
           (request.underline ? FontStyleUnderline : 0) | (request.strikeOut ? FontStyleStrikeout : 0);
}

// Physical units are converted at a fixed 96 dpi: 12 points, 1/6 inch and 50 document units each
// give 16 pixels. Other units, UnitPixel among them, pass through unchanged.
REAL Font::pixelSize() const {
  switch (unit_) {
    case UnitPoint: return size_ * 96.0f / 72.0f;
    case UnitInch: return size_ * 96.0f;
    case UnitDocument: return size_ * 96.0f / 300.0f;
    case UnitMillimeter: return size_ * 96.0f / 25.4f;
    default: return size_;
  }
}

StringFormat::StringFormat(INT formatFlags, LANGID) : flags_(formatFlags) {}

// A null format is allowed and leaves the defaults in place.
StringFormat::StringFormat(const StringFormat* format) {
  if (format) *this = *format;
}

const StringFormat* StringFormat::GenericDefault() {
  static const StringFormat format;
  return &format;
}

const StringFormat* StringFormat::GenericTypographic() {
  static const StringFormat format = [] {
    StringFormat f(StringFormatFlagsNoFitBlackBox | StringFormatFlagsLineLimit | StringFormatFlagsNoClip);
    f.trimming_ = StringTrimmingNone;
    // This flag makes Text drop the free space it otherwise keeps on both sides of the text.
    f.typographic_ = true;
    return f;
  }();
  return &format;
}

// The copy belongs to the caller, who has to delete it.
StringFormat* StringFormat::Clone() const {
  return std::make_unique<StringFormat>(this).release();
}

Status StringFormat::SetFormatFlags(INT flags) {
  flags_ = flags;
  return Ok;
}

Status StringFormat::SetAlignment(StringAlignment align) {
  align_ = align;
  return Ok;
}

Status StringFormat::SetLineAlignment(StringAlignment align) {
  lineAlign_ = align;
  return Ok;
}

Status StringFormat::SetHotkeyPrefix(Gdiplus::HotkeyPrefix prefix) {
  hotkey_ = prefix;
  return Ok;
}

Status StringFormat::SetTrimming(StringTrimming trimming) {
  trimming_ = trimming;
  return Ok;
}

// Does the work for both DrawString and MeasureString. It lays the text out with Pango, finds its
// position, fills in measured if given, and draws only if there is a brush. Because both go
// through the same steps, measured and drawn text wrap and align alike.
Status Graphics::Text(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                      const StringFormat* format, const Brush* brush, RectF* measured, INT* lines) {
  if (!text || !font || font->GetLastStatus() != Ok || (!brush && !measured)) return Fail(InvalidParameter);
  Target t(hdc_, image_);
  if (!t.ok()) return Fail(InvalidParameter);
  const StringFormat& fmt = format ? *format : *StringFormat::GenericDefault();

  const std::u16string_view source(text,
                                   length < 0 ? platform::WideLength(text) : static_cast<size_t>(length));
  // Prefixes have to be resolved before layout, so that a removed character takes no width.
  // underlineByte is an offset into the resulting UTF-8 text, and a negative value means there is
  // nothing to underline.
  const platform::gfx::HotkeyText prepared =
      fmt.GetHotkeyPrefix() == HotkeyPrefixNone
          ? platform::gfx::HotkeyText{platform::Utf16ToUtf8(source)}
          : platform::gfx::StripHotkeyPrefix(source, fmt.GetHotkeyPrefix() == HotkeyPrefixShow);
  platform::gfx::FontRequest request;
  request.family = font->family();
  request.pixelSize = font->pixelSize();
  request.weight = font->weight();
  request.italic = font->GetStyle() & FontStyleItalic;
  request.underline = font->GetStyle() & FontStyleUnderline;
  request.strikeOut = font->GetStyle() & FontStyleStrikeout;
  platform::gfx::TextLayout tl(request, prepared.utf8);
  if (prepared.underlineByte >= 0) tl.Underline(prepared.underlineByte, prepared.underlineBytes);
  PangoLayout* pl = tl.get();

  // The default format keeps a sixth of an em free on either side; typographic formats none.
  const double pad = fmt.typographic() ? 0.0 : request.pixelSize / 6.0;
  const bool noWrap = fmt.GetFormatFlags() & StringFormatFlagsNoWrap;
  const StringTrimming trim = fmt.GetTrimming();
  const bool ellipsis = trim == StringTrimmingEllipsisCharacter || trim == StringTrimmingEllipsisWord ||
                        trim == StringTrimmingEllipsisPath;
  // With a 24 pixel font pad is 4, so a layout 100 wide leaves 92 for the text.
  const double innerWidth = layout.Width - 2 * pad;
  // Pango gets a width only if it has to wrap or trim. Text with neither may run past the
  // rectangle and is aligned by hand further down, as is text placed at a point, whose layout
  // width is 0.
  const bool bounded = layout.Width > 0 && innerWidth > 0 && (!noWrap || ellipsis);
  if (bounded) {
    pango_layout_set_width(pl, static_cast<int>(innerWidth * PANGO_SCALE));
    // Lines break between words where possible, and inside a word only if it is too long for a
    // line of its own.
    pango_layout_set_wrap(pl, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(pl, fmt.GetAlignment() == StringAlignmentCenter ? PANGO_ALIGN_CENTER
                                   : fmt.GetAlignment() == StringAlignmentFar  ? PANGO_ALIGN_RIGHT
                                                                               : PANGO_ALIGN_LEFT);
    // Trimming cuts the last line that fits: the only line without wrapping, else the last one
    // inside the layout height.
    if (ellipsis && (noWrap || layout.Height > 0)) {
      pango_layout_set_ellipsize(
          pl, trim == StringTrimmingEllipsisPath ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
      // A negative height counts lines in Pango, so -1 keeps one line per paragraph. A positive
      // one is a real height in Pango units, and trimming starts where the lines no longer fit.
      pango_layout_set_height(pl, noWrap ? -1 : static_cast<int>(layout.Height * PANGO_SCALE));
    }
  }
  const PangoRectangle ext = tl.Extents();

  double x;
  if (bounded) {
    // Pango has already aligned the lines within the inner width, so x is just the left edge of
    // that box. Adding the alignment again would shift the text twice.
    x = layout.X + pad;
  } else {
    switch (fmt.GetAlignment()) {
      case StringAlignmentCenter:
        // Without a width, the text is centred on the point itself: 40 pixels of text at X = 100
        // start at 80. With X = 10 and a width of 200 they start at 90.
        x = layout.Width > 0 ? layout.X + (layout.Width - ext.width) / 2.0 : layout.X - ext.width / 2.0;
        break;
      case StringAlignmentFar:
        // The padding stays between the text and the right edge. With X = 10, width 200, pad 4 and
        // 40 pixels of text, x is 166.
        x = layout.Width > 0 ? layout.X + layout.Width - pad - ext.width : layout.X - pad - ext.width;
        break;
      default: x = layout.X + pad;
    }
  }
  double y;
  // Vertical alignment is worked out by hand for every layout and uses no padding. Text 20 high
  // centred in a height of 50 starts 15 below Y; text taller than the layout starts above it.
  switch (fmt.GetLineAlignment()) {
    case StringAlignmentCenter:
      y = layout.Height > 0 ? layout.Y + (layout.Height - ext.height) / 2.0 : layout.Y - ext.height / 2.0;
      break;
    case StringAlignmentFar:
      y = layout.Height > 0 ? layout.Y + layout.Height - ext.height : layout.Y - ext.height;
      break;
    default: y = layout.Y;
  }

  if (measured) {
    // The reported width includes the padding, so 40 pixels of text with pad 4 measure 48. Each
    // side is capped at the layout size, but only where the layout has one.
    double w = ext.width + 2 * pad, h = ext.height;
    if (layout.Width > 0) w = std::min<double>(w, layout.Width);
    if (layout.Height > 0) h = std::min<double>(h, layout.Height);
    // Both branches give the left edge of the text less the padding, since x - pad equals layout.X
    // when bounded. ext.x carries the shift from Pango's own alignment.
    const double left = bounded ? layout.X + ext.x : x - pad + ext.x;
    *measured =
        RectF(static_cast<REAL>(left), static_cast<REAL>(y), static_cast<REAL>(w), static_cast<REAL>(h));
  }
  if (lines) *lines = pango_layout_get_line_count(pl);
  if (!brush || !t.cr()) return Ok;

  cairo_t* cr = t.cr();
  // The clip must not outlive this call, so it is set between save and restore. A layout without
  // an area is not clipped, or text drawn at a point would vanish.
  cairo_save(cr);
  if (layout.Width > 0 && layout.Height > 0 && !(fmt.GetFormatFlags() & StringFormatFlagsNoClip)) {
    cairo_rectangle(cr, layout.X, layout.Y, layout.Width, layout.Height);
    cairo_clip(cr);
  }
  platform::gfx::SetSourceArgb(cr, brush->color().GetValue());
  // Drawing starts on a whole pixel, while measured keeps the fraction, so the two can differ by
  // up to half a pixel.
  tl.Draw(cr, std::round(x), std::round(y));
  cairo_restore(cr);
  t.Touch(x + ext.x, y + ext.y, ext.width, ext.height);
  return Ok;
}

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                            const StringFormat* format, const Brush* brush) {
  if (!brush) return Fail(InvalidParameter);
  return Text(text, length, font, layout, format, brush, nullptr, nullptr);
}

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                            const Brush* brush) {
  // A layout of size 0 means no wrapping, trimming or clipping, and alignment is relative to the
  // point.
  return DrawString(text, length, font, RectF(origin.X, origin.Y, 0, 0), nullptr, brush);
}

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                            const StringFormat* format, const Brush* brush) {
  return DrawString(text, length, font, RectF(origin.X, origin.Y, 0, 0), format, brush);
}

Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                               const StringFormat* format, RectF* bounding, INT* codepointsFitted,
                               INT* linesFilled) {
  if (!bounding) return Fail(InvalidParameter);
  // The null brush makes Text return once the measurements are filled in, before it draws.
  const Status s = Text(text, length, font, layout, format, nullptr, bounding, linesFilled);
  if (s == Ok && codepointsFitted)
    *codepointsFitted = length < 0 ? static_cast<INT>(platform::WideLength(text)) : length;
  return s;
}

Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                               RectF* bounding) {
  // With no width or height to cap it, the result is the full size of the text plus its padding.
  return MeasureString(text, length, font, RectF(origin.X, origin.Y, 0, 0), nullptr, bounding);
}

Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                               const StringFormat* format, RectF* bounding) {
  return MeasureString(text, length, font, RectF(origin.X, origin.Y, 0, 0), format, bounding);
}

}  // namespace Gdiplus
