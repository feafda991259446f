// GDI text: fonts, colours, TextOutW, DrawTextW, measuring and the font list.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/gfx/canvas.h"
#include "platform/gfx/fonts.h"
#include "platform/gfx/gdi_objects.h"
#include "platform/win/window.h"
#include "platform/win/wstr.h"

using platform::gfx::Canvas;
using platform::gfx::DeviceContexts;
using platform::gfx::FontCatalog;
using platform::gfx::FontObject;
using platform::gfx::FontRequest;
using platform::gfx::GdiObjects;
using platform::gfx::SetSourceColor;
using platform::gfx::TextLayout;

namespace {

// Falls back to the stock system font when the handle in the DC does not resolve to a font object.
// That stock font must exist, as the second lookup is used without a test.
FontRequest FontOf(const HDC__& dc) {
  auto* font = GdiObjects::Instance().Get<FontObject>(dc.font);
  if (!font) font = GdiObjects::Instance().Get<FontObject>(GetStockObject(SYSTEM_FONT));
  return platform::gfx::FontRequestFromLogFont(font->logfont);
}

// A negative length means the text ends at its terminator, and null text gives an empty view. The
// view borrows the caller's characters, so it may not outlive them.
std::u16string_view TextOf(LPCWSTR text, int length) {
  if (!text) return {};
  return std::u16string_view(text, length < 0 ? platform::WideLength(text) : static_cast<size_t>(length));
}

void PaintText(const Canvas& c, const TextLayout& layout, double x, double y) {
  const PangoRectangle ext = layout.Extents();
  cairo_t* cr = c.cr();
  if (c.dc().bkMode == OPAQUE) {
    SetSourceColor(cr, c.dc().bkColor);
    cairo_rectangle(cr, x + ext.x, y + ext.y, ext.width, ext.height);
    cairo_fill(cr);
  }
  SetSourceColor(cr, c.dc().textColor);
  layout.Draw(cr, x, y);
}

}  // namespace

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  HDC__* dc = DeviceContexts::Instance().Find(hdc);
  if (!dc) return CLR_INVALID;
  // Keeps the low 24 bits, so a stored colour can't equal CLR_INVALID, and returns the previous
  // one for the caller to restore later.
  return std::exchange(dc->textColor, color & 0xFFFFFF);
}

COLORREF GetTextColor(HDC hdc) {
  HDC__* dc = DeviceContexts::Instance().Find(hdc);
  return dc ? dc->textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  HDC__* dc = DeviceContexts::Instance().Find(hdc);
  if (!dc) return CLR_INVALID;
  return std::exchange(dc->bkColor, color & 0xFFFFFF);
}

COLORREF GetBkColor(HDC hdc) {
  HDC__* dc = DeviceContexts::Instance().Find(hdc);
  return dc ? dc->bkColor : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode) {
  HDC__* dc = DeviceContexts::Instance().Find(hdc);
  // An unknown mode is refused and leaves the DC unchanged. The 0 returned is neither of the two
  // valid modes, so it can't be mistaken for a previous mode.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(dc->bkMode, mode);
}

int GetBkMode(HDC hdc) {
  HDC__* dc = DeviceContexts::Instance().Find(hdc);
  return dc ? dc->bkMode : 0;
}

// The object table takes ownership of the new font and the caller gets just its handle, to be
// given back with DeleteObject.
HFONT CreateFontIndirectW(const LOGFONTW* logfont) {
  if (!logfont) return nullptr;
  return GdiObjects::Instance().Add(std::make_unique<FontObject>(*logfont));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (face) {
    // The face name field holds 32 units. Copying at most 31 into the zeroed structure leaves the
    // terminator in place, so a longer name is cut.
    const size_t n = std::min<size_t>(platform::WideLength(face), 31);
    std::copy_n(face, n, lf.lfFaceName);
  }
  return CreateFontIndirectW(&lf);
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int length) {
  Canvas c(hdc);
  if (!c.valid()) return FALSE;
  // A valid DC that has nothing to draw on counts as success, so callers don't see an error for
  // it.
  if (!c.drawable()) return TRUE;
  TextLayout layout(FontOf(c.dc()), platform::Utf16ToUtf8(TextOf(text, length)));
  // Keeps line breaks in the text from starting new lines, as TextOutW draws a single line.
  pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
  PaintText(c, layout, x, y);
  const PangoRectangle ext = layout.Extents();
  // Reports the same box that opaque mode fills. With x = 10, ext.x = 0 and a width of 30 it spans
  // 10 to 40.
  c.Touch(RECT{x + ext.x, y + ext.y, x + ext.x + ext.width, y + ext.y + ext.height});
  return TRUE;
}

// Builds one layout and uses it for both measuring and drawing, so the two agree on fonts and
// prefixes. With DT_CALCRECT it writes the measured box to rect and returns before touching a
// canvas; otherwise it places the text, clips and paints.
int DrawTextW(HDC hdc, LPCWSTR text, int length, RECT* rect, UINT format) {
  HDC__* dc = DeviceContexts::Instance().Find(hdc);
  if (!dc || !rect) return 0;
  const std::u16string_view source = TextOf(text, length);
  // DT_NOPREFIX keeps ampersands as they are. DT_HIDEPREFIX still strips them but asks for no
  // underline.
  const platform::gfx::HotkeyText prepared =
      (format & DT_NOPREFIX) ? platform::gfx::HotkeyText{platform::Utf16ToUtf8(source)}
                             : platform::gfx::StripHotkeyPrefix(source, !(format & DT_HIDEPREFIX));
  TextLayout layout(FontOf(*dc), prepared.utf8);
  PangoLayout* pl = layout.get();
  if (prepared.underlineByte >= 0) layout.Underline(prepared.underlineByte, prepared.underlineBytes);

  const bool single = format & DT_SINGLELINE;
  // DT_SINGLELINE wins over DT_WORDBREAK when both are set.
  const bool wrap = (format & DT_WORDBREAK) && !single;
  const bool ellipsis = format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS);
  const int width = rect->right - rect->left, height = rect->bottom - rect->top;
  const bool calc = format & DT_CALCRECT;
  if (single) pango_layout_set_single_paragraph_mode(pl, TRUE);
  // A bounded layout has a width, so Pango wraps, shortens and aligns within it. Measuring with an
  // ellipsis flag but no wrapping stays unbounded and therefore reports the full text width.
  const bool bounded = (wrap || (ellipsis && !calc)) && width > 0;
  if (bounded) {
    // Pango counts in units of 1/PANGO_SCALE pixel, so pixel sizes are multiplied on the way in.
    pango_layout_set_width(pl, width * PANGO_SCALE);
    pango_layout_set_wrap(pl, PANGO_WRAP_WORD);
    pango_layout_set_alignment(pl, (format & DT_CENTER)  ? PANGO_ALIGN_CENTER
                                   : (format & DT_RIGHT) ? PANGO_ALIGN_RIGHT
                                                         : PANGO_ALIGN_LEFT);
  }
  if (ellipsis && !calc) {
    pango_layout_set_ellipsize(pl,
                               (format & DT_PATH_ELLIPSIS) ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
    // Wrapped text keeps the lines that fit and ends the last one with the ellipsis.
    pango_layout_set_height(pl, wrap ? height * PANGO_SCALE : -1);
  }
  const PangoRectangle ext = layout.Extents();

  if (calc) {
    // Left and top stay as given. From {0,0,100,0}, extents at x = 0 of 98 by 51 give {0,0,98,51}
    // and a return value of 51.
    rect->right = rect->left + ext.x + ext.width;
    rect->bottom = rect->top + ext.height;
    return ext.height;
  }

  double x = rect->left;
  // In a bounded layout Pango has already aligned the lines, so shifting x again would move them
  // twice. Otherwise the offset is worked out here: in a rectangle from 0 to 200, text 40 wide
  // with ext.x = 0 starts at 80.
  if (!bounded) {
    if (format & DT_CENTER)
      x = rect->left + (width - ext.width) / 2.0 - ext.x;
    else if (format & DT_RIGHT)
      x = rect->right - ext.width - ext.x;
  }
  double y = rect->top;
  // Vertical alignment applies to single lines only. Text taller than the rectangle gets a
  // negative offset and sticks out on both sides: heights of 10 and 15 give -2.5, floored to -3.
  if (single && (format & DT_VCENTER))
    y = rect->top + std::floor((height - ext.height) / 2.0);
  else if (single && (format & DT_BOTTOM))
    y = rect->bottom - ext.height;
  // Centring can give half pixels; flooring starts the text on a whole one.
  x = std::floor(x);

  Canvas c(hdc);
  if (c.drawable()) {
    cairo_t* cr = c.cr();
    // Saved and restored so that the clip set here does not limit later drawing on the same
    // context.
    cairo_save(cr);
    if (!(format & DT_NOCLIP)) {
      cairo_rectangle(cr, rect->left, rect->top, width, height);
      cairo_clip(cr);
    }
    PaintText(c, layout, x, y);
    cairo_restore(cr);
    c.Touch(*rect);
  }
  const int bottom = static_cast<int>(y) + ext.height;
  // For middle or bottom alignment the result is the distance from the top of the rectangle to the
  // bottom of the text: a rectangle 60 high with text 24 high puts y at 18 and returns 42.
  // Otherwise it is the text height.
  return single && (format & (DT_VCENTER | DT_BOTTOM)) ? bottom - rect->top : ext.height;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int length, SIZE* size) {
  HDC__* dc = DeviceContexts::Instance().Find(hdc);
  // Unlike TextOutW, a negative length is an error here and does not mean terminated text.
  if (!dc || !size || length < 0) return FALSE;
  TextLayout layout(FontOf(*dc), platform::Utf16ToUtf8(TextOf(text, length)));
  pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
  const PangoRectangle ext = layout.Extents();
  *size = SIZE{ext.width, ext.height};
  return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* tm) {
  HDC__* dc = DeviceContexts::Instance().Find(hdc);
  if (!dc || !tm) return FALSE;
  const FontRequest request = FontOf(*dc);
  platform::gfx::FontDescriptionPtr desc = platform::gfx::Describe(request);
  PangoFontMetrics* m = pango_context_get_metrics(platform::gfx::ThreadPangoContext(), desc.get(), nullptr);
  // Converts Pango units to the nearest pixel, with halves rounded away from zero: 15872 units are
  // 15.5 px and become 16.
  auto px = [](int units) { return static_cast<LONG>(std::lround(units / double(PANGO_SCALE))); };
  *tm = TEXTMETRICW{};
  tm->tmAscent = px(pango_font_metrics_get_ascent(m));
  tm->tmDescent = px(pango_font_metrics_get_descent(m));
  // Added up from the rounded parts, so that ascent plus descent always equals the height. Parts
  // of 13.5 and 3.5 px give 14 + 4 = 18, where rounding their sum would give 17.
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  // The part of the cell beyond the em size: a cell of 23 for a 20 px font gives 3. It is held at
  // 0 for fonts whose cell is smaller than the em.
  tm->tmInternalLeading = std::max<LONG>(0, tm->tmHeight - static_cast<LONG>(std::lround(request.pixelSize)));
  tm->tmAveCharWidth = px(pango_font_metrics_get_approximate_char_width(m));
  tm->tmMaxCharWidth = static_cast<LONG>(std::lround(request.pixelSize));
  tm->tmWeight = request.weight;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFFFC;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = request.italic;
  tm->tmUnderlined = request.underline;
  tm->tmStruckOut = request.strikeOut;
  tm->tmPitchAndFamily = VARIABLE_PITCH | 0x04 /* TrueType */;
  tm->tmCharSet = GB2312_CHARSET;
  pango_font_metrics_unref(m);
  return TRUE;
}

// Calls proc once for each catalogued family, or just for the one whose name equals the requested
// face exactly. Returns the last value proc gave, or 1 if no family matched.
int EnumFontFamiliesExW(HDC, LOGFONTW* logfont, FONTENUMPROCW proc, LPARAM lParam, DWORD) {
  if (!proc) return 0;
  std::u16string wanted;
  if (logfont) {
    // The scan stops at 32 units, since a full name field need not hold a terminator.
    size_t n = 0;
    while (n < 32 && logfont->lfFaceName[n]) ++n;
    wanted.assign(logfont->lfFaceName, n);
  }
  int result = 1;
  for (const auto& family : FontCatalog::Instance().Families()) {
    const std::u16string name = platform::Utf8ToUtf16(family.name);
    // Longer names are left out rather than cut, because a cut name would no longer match its
    // family. Up to 31 units leave room for the zero that ends the copies below.
    if (name.size() > 31 || (!wanted.empty() && name != wanted)) continue;
    ENUMLOGFONTEXW elf{};
    std::copy(name.begin(), name.end(), elf.elfLogFont.lfFaceName);
    std::copy(name.begin(), name.end(), elf.elfFullName);
    elf.elfLogFont.lfHeight = 16;
    elf.elfLogFont.lfWeight = FW_NORMAL;
    elf.elfLogFont.lfCharSet = logfont ? logfont->lfCharSet : DEFAULT_CHARSET;
    elf.elfLogFont.lfPitchAndFamily = VARIABLE_PITCH;
    NEWTEXTMETRICEXW metrics{};
    metrics.ntmTm.tmHeight = 16;
    metrics.ntmTm.tmWeight = FW_NORMAL;
    metrics.ntmTm.tmCharSet = elf.elfLogFont.lfCharSet;
    const DWORD type = family.scalable ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
    // Both structures are locals of this loop pass, so proc must copy what it wants to keep.
    result = proc(&elf.elfLogFont, &metrics.ntmTm, type, lParam);
    if (result == 0) break;
  }
  return result;
}
