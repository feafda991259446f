// The skin steps of each program's start-up: opening its skin through the UI library with the
// program's control factory and log hook, and registering its window class.
#pragma once

#include <functional>

#include "platform/mfc/cstring.h"
#include "platform/skin/skyloom.h"

struct SkinOpening {
  const WCHAR* sklPath;
  const WCHAR* sknPath;
  const char* sklVersionFormat;  // logged with each file's version
  const char* sknVersionFormat;
  SkinLogFn logHook;
  // Tells the user that start-up cannot go on (the program then quits).
  std::function<void(const CString& text)> tellFailure;
};

// Opens the skin. True when start-up may go on: with the skin in `*skin`, or with none when the
// library has no facade. False after telling the user why.
bool OpenProgramSkin(const SkinOpening& how, CSKLControlFactoryCom* factory, CSKLRes** skin);

// The skinned windows' class: double clicks, redraw on resize, the program's icon, the arrow
// cursor and the window colour. False (logged) when it cannot be registered.
bool RegisterProgramWndClass(LPCWSTR className, HINSTANCE instance, HICON icon, SkinLogFn log);
