// What the application shell hands the race window: the handles of the command line and the image
// pack. Filled by start-up before the race window is made.
#pragma once

#include "platform/win/types.h"

struct GameContext {
  HWND hostWindow = nullptr;    // token 0
  HWND ownerWindow = nullptr;   // token 1, null for none
  HMODULE imagePack = nullptr;  // packzeta.dll
};

inline GameContext& GetGameContext() {
  static GameContext context;
  return context;
}
