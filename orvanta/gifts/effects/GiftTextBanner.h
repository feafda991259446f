// The line under a gift naming the sender, the count and the gift, drawn once per effect onto a
// copy of its background picture.
#pragma once

#include <cstdint>
#include <string>

#include "orvanta/gifts/effects/EffectBitmap.h"

class GiftTextBanner {
 public:
  // "<name>赠送了<count>个<gift>", or the forms of items 97, 94 and 84.
  static std::u16string FormatText(uint32_t item, uint32_t count, const std::u16string& name,
                                   const std::u16string& sceneName);
  // Where the 500 x 49 line stands for this item.
  static POINT Position(uint32_t item);

  // Renders the line; the nickname is ANSI text, an empty one shows the sender's id.
  void Build(uint32_t item, uint32_t count, uint32_t senderId, const char* nickname,
             const std::u16string& sceneName);
  void Draw(HDC dc) const;
  // Drops the rendered line and the background.
  void Clear();

  const std::u16string& Text() const { return m_text; }
  bool Rendered() const { return static_cast<bool>(m_line); }

 private:
  EffectBitmap m_line;
  EffectBitmap m_background;
  uint32_t m_item = 0;
  std::u16string m_text;
};
