// Caret and selection keys shared by the edit controls. Positions run from 0 to the text's length;
// the selection lies between the anchor and the caret.
#pragma once

#include <algorithm>

#include "platform/win/messages.h"

namespace skl {

// Left, Right, Home and End: moves the caret, Shift keeping the anchor; without Shift, Left and
// Right first collapse a selection to its near end. False for any other key.
inline bool MoveCaretForKey(UINT vk, bool shift, int length, int& anchor, int& caret) {
  const bool hasSel = anchor != caret;
  int to;
  switch (vk) {
    case VK_LEFT: to = hasSel && !shift ? std::min(anchor, caret) : caret - 1; break;
    case VK_RIGHT: to = hasSel && !shift ? std::max(anchor, caret) : caret + 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = length; break;
    default: return false;
  }
  caret = std::clamp(to, 0, length);
  if (!shift) anchor = caret;
  return true;
}

// Back and Delete with nothing selected: selects the character the key removes (none at the start
// or end of the text). False for any other key.
inline bool SelectForDeleteKey(UINT vk, int length, int& anchor, int& caret) {
  if (vk != VK_BACK && vk != VK_DELETE) return false;
  if (anchor == caret) {
    if (vk == VK_BACK && caret > 0) anchor = caret - 1;
    if (vk == VK_DELETE && caret < length) anchor = caret + 1;
  }
  return true;
}

}  // namespace skl
