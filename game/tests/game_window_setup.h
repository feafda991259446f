// Setting up Game's window in a test program: the shell pointed at Game's skin, and a window of
// this process standing in for the host (host_window.h).
#pragma once

#include "common/CommonLog.h"
#include "common/SkinContext.h"
#include "common/SkinStartup.h"
#include "game/tests/host_window.h"
#include "platform/win/win32.h"

// Points the shell at Game's skin as the program does before it makes its window.
inline void UseGameSkin(CSKLRes* skin) {
  SetThreadLocale(2052);
  SkinContext& c = GetSkinContext();
  c = SkinContext{};
  c.program = SkinProgram::kGame;
  c.windowClass = u"GameWnd";
  c.skin = skin;
  RegisterProgramWndClass(u"GameWnd", nullptr, nullptr, &CommonLog);
}
