/*
 * Composes the sender's line once per effect, so that painting only has to copy a finished
 * picture. Build formats the text, draws it onto a canvas made from the background and keeps the
 * result in m_line; Draw places it by item. The background is kept from one Build to the next
 * until Clear.
 */
#include "orvanta/gifts/effects/GiftTextBanner.h"

#include <memory>

#include "common/DrawHelpers.h"
#include "platform/win/wstr.h"

// Item 97 changes the verb; 94 and 84 change only the measure word after the count.
std::u16string GiftTextBanner::FormatText(uint32_t item, uint32_t count, const std::u16string& name,
                                          const std::u16string& sceneName) {
  const std::u16string n = platform::Utf8ToUtf16(std::to_string(count));
  if (item == 97) return name + u"召唤了" + n + u"个" + sceneName;
  if (item == 94) return name + u"赠送了" + n + u"艘" + sceneName;
  if (item == 84) return name + u"赠送了" + n + u"碗" + sceneName;
  return name + u"赠送了" + n + u"个" + sceneName;
}

POINT GiftTextBanner::Position(uint32_t item) {
  switch (item) {
    case 93: return POINT{180, 540};
    case 37:
    case 81:
    case 86:
    case 94:
    case 113: return POINT{180, 560};
    case 21:
    case 36:
    case 49: return POINT{230, 540};
    default: return POINT{130, 490};
  }
}

void GiftTextBanner::Build(uint32_t item, uint32_t count, uint32_t senderId, const char* nickname,
                           const std::u16string& sceneName) {
  // Let go first, so that if a later step fails Draw shows nothing rather than the previous gift's
  // line.
  m_line.Reset();
  m_item = item;
  if (!m_background)
    m_background = EffectBitmap::Load("publicscene\\scene_effect\\other_effect\\text_show_back.png");
  std::u16string name = platform::AnsiToWide(nickname ? nickname : "");
  if (name.empty()) name = platform::Utf8ToUtf16(std::to_string(senderId));
  m_text = FormatText(item, count, name, sceneName);
  if (!m_background) return;
  std::unique_ptr<Gdiplus::Bitmap> canvas(CreateBitmapFromHBITMAP(m_background.get()));
  if (!canvas) return;
  {
    // The Graphics must end before the canvas gives up its bitmap below, hence the inner block.
    Gdiplus::Graphics g(canvas.get());
    Gdiplus::Font face(u"宋体", 15, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    std::unique_ptr<Gdiplus::Font> fallback;
    const Gdiplus::Font* font = &face;
    // If the named font cannot be created, the generic sans serif at the same size stands in.
    if (face.GetLastStatus() != Gdiplus::Ok) {
      fallback = std::make_unique<Gdiplus::Font>(Gdiplus::FontFamily::GenericSansSerif(), 15,
                                                 Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
      font = fallback.get();
    }
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    Gdiplus::SolidBrush brush(Gdiplus::Color(0xFF, 0x40, 0x07, 0x66));
    // Centred across the full 500 pixels, with the text starting 16 pixels down.
    g.DrawString(m_text.c_str(), static_cast<INT>(m_text.size()), font, Gdiplus::RectF(0, 16, 500, 49),
                 &format, &brush);
  }
  HBITMAP made = nullptr;
  // m_line takes over the new handle and frees it on the next Reset.
  if (canvas->ReleaseHBITMAP(&made) == Gdiplus::Ok) m_line.Reset(made);
}

void GiftTextBanner::Draw(HDC dc) const {
  if (!m_line) return;
  const POINT at = Position(m_item);
  m_line.DrawFrame(dc, at.x, at.y, 500, 49, 0);
}

void GiftTextBanner::Clear() {
  m_line.Reset();
  m_background.Reset();
}
