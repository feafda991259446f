// A short auto-closing tip shown near its owner window.
#pragma once

#include "platform/mfc/afx.h"

// Centred on `owner`, moved by (dx, dy) when dy is not 0; closes itself after `delayMs`.
void ShowTipsNearOwner(CWnd* owner, bool topMost, const CString& text, uint32_t delayMs, int dx, int dy);
