// Game's hidden main frame: the application's main window in the framework's sense, never shown;
// the host talks to the race window instead.
#pragma once

#include "platform/mfc/afx.h"

class CMainFrame : public CFrameWnd {
 public:
  CMainFrame() = default;
};

// The frame's title: "TorvexIM_IMEngineWnd" and the first number 1 to 99 no window has yet.
CString ChooseFrameTitle();
