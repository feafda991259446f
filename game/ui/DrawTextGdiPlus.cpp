/*
 * Draws one text in a rectangle with GDI+, building the font, format and brush anew for each call.
 * Text starts at the top left and is cut with an ellipsis when it does not fit.
 */
#include "game/ui/DrawTextGdiPlus.h"

#include <memory>

#include "platform/gfx/gdiplus.h"
#include "platform/win/wstr.h"

void DrawTextGdiPlus(HDC dc, const WCHAR* text, int fontHeight, COLORREF colour, int x, int y, int width,
                     int height, int weight, BOOL underline, const WCHAR* faceName) {
  if (!dc || !text) return;
  Gdiplus::Graphics graphics(dc);
  LOGFONTW lf{};
  lf.lfHeight = fontHeight;
  lf.lfWeight = weight;
  lf.lfUnderline = underline ? 4 : 0;
  lf.lfCharSet = 1;
  lf.lfPitchAndFamily = 0x20;
  // Stops at 31 characters so that the zeroed last element still ends the name. A null face name
  // leaves it empty.
  for (int i = 0; faceName && i < 31 && faceName[i]; ++i) lf.lfFaceName[i] = faceName[i];
  Gdiplus::Font font(dc, &lf);
  // The typographic format is a shared object, so a clone is changed instead.
  std::unique_ptr<Gdiplus::StringFormat> format(Gdiplus::StringFormat::GenericTypographic()->Clone());
  format->SetHotkeyPrefix(Gdiplus::HotkeyPrefixNone);
  format->SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
  format->SetFormatFlags(0);
  format->SetAlignment(Gdiplus::StringAlignmentNear);
  format->SetLineAlignment(Gdiplus::StringAlignmentNear);
  // COLORREF carries no alpha, so the text is made fully opaque.
  Gdiplus::SolidBrush brush(Gdiplus::Color(255, GetRValue(colour), GetGValue(colour), GetBValue(colour)));
  const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y),
                              static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height));
  graphics.DrawString(text, static_cast<INT>(platform::WideLength(text)), &font, layout, format.get(),
                      &brush);
}
