// The gift panel's message boxes: over the live room window, the exclamation icon, the caption
// "Pemba提示". Tests answer them through a hook instead of a user.
#pragma once

#include <functional>

#include "platform/mfc/cstring.h"

// Button set 0: "确定"; 4: "充值". Returns the pressed button (1 the first, 8 the close button);
// 2 without a room window.
int ShowPresentBox(const CString& text, int buttonSet = 0);

using PresentBoxHook = std::function<int(const CString& text, int buttonSet)>;
// Null: the real box again.
void SetPresentBoxHookForTesting(PresentBoxHook hook);
