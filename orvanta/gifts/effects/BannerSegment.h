// One drawn piece of a broadcast banner: a coloured text, the sender's wealth badge or a small
// picture, with its place in the banner once laid out.
#pragma once

#include <cstdint>
#include <string>

#include "orvanta/gifts/effects/SceneIconShelf.h"
#include "platform/gfx/gdi.h"
#include "platform/mfc/cstring.h"

struct BannerSegment {
  enum Type : uint32_t { kText = 0, kWealthBadge = 1, kPicture = 2 };

  // Banner colours (ARGB).
  static constexpr uint32_t kYellow = 0xFFFFF000;   // names, numbers
  static constexpr uint32_t kLilac = 0xFFFCDAFF;    // connecting words, plain horn text
  static constexpr uint32_t kPink = 0xFFFF80C0;     // the guard's vow
  static constexpr uint32_t kMagenta = 0xFFFF00F4;  // the red packet's channel

  static constexpr size_t kMaxTextBytes = 127;
  static constexpr uint32_t kIconSide = 25;

  static BannerSegment WealthBadge();

  // A text piece in the thread's ANSI code page, cut on a whole character at 127 bytes; false
  // (segment unchanged) for an empty text.
  bool SetText(const CString& text, uint32_t colour);
  // The small scene picture of a gift item (shared by the banners that show it); false for item
  // 0. A picture the store lacks stays null and still takes its 25 x 25 place.
  bool SetSceneIcon(uint32_t itemId);

  uint32_t type = kText;
  uint32_t colour = 0xFF000000;
  std::string text;  // ANSI
  SharedBitmap picture;
  uint32_t pictureWidth = 0, pictureHeight = 0;
  float x = 0, y = 0, width = 0, height = 0;  // x from the content's left, y from the control's top
};
