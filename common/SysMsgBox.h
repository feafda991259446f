// The programs' message box: shows `text` modally over `owner` and returns the button pressed
// (1 first button or Enter, 2 second button or owner gone, 8 close button, -1 no window).
#pragma once

#include "platform/mfc/afx.h"

int ShowSysMsgBox(const CString& text, CWnd* owner, int buttonSet, int iconKind, const CString& caption,
                  bool topMost = false, const CString& firstButtonText = CString(),
                  const CString& secondButtonText = CString());
