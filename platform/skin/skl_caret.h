// Caret and selection keys shared by the edit controls. Positions run from 0 to the text's length;
// the selection lies between the anchor and the caret. The caret stands only where Pango allows
// (never inside a cluster), and Ctrl moves and deletes by Pango's words.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/skin/skl_text_breaks.h"
#include "platform/win/messages.h"

namespace skl {

// The caret blinks at the desktop's usual rate: shown this long, then hidden as long.
constexpr UINT kCaretBlinkMs = 530;

// Selected text is white on a blue deep enough for 5.2:1, whatever the box's own colours.
constexpr uint32_t kSelectionFill = 0xFF3367D6;
constexpr uint32_t kSelectionText = 0xFFFFFFFF;

// Left, Right, Home and End: moves the caret, Shift keeping the anchor; without Shift, Left and
// Right first collapse a selection to its near end; with Ctrl they go by words. False for any
// other key.
inline bool MoveCaretForKey(UINT vk, bool ctrl, bool shift, const TextBreaks& breaks, int& anchor,
                            int& caret) {
  const bool hasSel = anchor != caret;
  const int length = static_cast<int>(breaks.size());
  const size_t at = static_cast<size_t>(std::clamp(caret, 0, length));
  int to;
  switch (vk) {
    case VK_LEFT:
      if (ctrl) {
        to = static_cast<int>(breaks.PrevWordStart(at));
      } else {
        to = hasSel && !shift ? std::min(anchor, caret) : static_cast<int>(breaks.PrevCursor(at));
      }
      break;
    case VK_RIGHT:
      if (ctrl) {
        to = static_cast<int>(breaks.NextWordStart(at));
      } else {
        to = hasSel && !shift ? std::max(anchor, caret) : static_cast<int>(breaks.NextCursor(at));
      }
      break;
    case VK_HOME: to = 0; break;
    case VK_END: to = length; break;
    default: return false;
  }
  caret = std::clamp(to, 0, length);
  if (!shift) anchor = caret;
  return true;
}

// Back and Delete with nothing selected: selects what the key removes, the character (cluster)
// before or after the caret, with Ctrl up to the word start before it or the next word's start
// (nothing at the start or end of the text). False for any other key.
inline bool SelectForDeleteKey(UINT vk, bool ctrl, const TextBreaks& breaks, int& anchor, int& caret) {
  if (vk != VK_BACK && vk != VK_DELETE) return false;
  if (anchor == caret) {
    const size_t at = static_cast<size_t>(std::clamp(caret, 0, static_cast<int>(breaks.size())));
    if (vk == VK_BACK) anchor = static_cast<int>(ctrl ? breaks.PrevWordStart(at) : breaks.PrevCursor(at));
    if (vk == VK_DELETE) anchor = static_cast<int>(ctrl ? breaks.NextWordStart(at) : breaks.NextCursor(at));
  }
  return true;
}

}  // namespace skl
