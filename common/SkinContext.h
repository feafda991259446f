// What the shared skinned windows need of the program they run in, set once at start-up: the
// opened skin, the window class, the icons, the font message boxes lay text out with, whether hide
// animations play, and which program's rules apply (Esc, Enter, message-box layout).
#pragma once

#include "platform/win/types.h"

class CSKLRes;

enum class SkinProgram { kOrvanta, kGame };

struct SkinContext {
  SkinProgram program = SkinProgram::kOrvanta;
  CSKLRes* skin = nullptr;
  LPCWSTR windowClass = u"OrvantaWnd";
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
  HFONT appFont = nullptr;
  bool hideAnimation = false;  // the setting bOpenSklAni
};

SkinContext& GetSkinContext();
inline bool IsGameProgram() { return GetSkinContext().program == SkinProgram::kGame; }
