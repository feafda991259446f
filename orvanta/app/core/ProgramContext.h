// What the program learns once at start-up and every layer reads: the host window and its
// process, the image packs, the skin, the start date and the host's quit request. The application
// object owns it and fills it in start-up order.
#pragma once

#include <cstdint>

#include "common/Singleton.h"
#include "platform/win/types.h"

class CSKLRes;

inline constexpr int kResourceDllCount = 8;

class CProgramContext : public Singleton<CProgramContext> {
 public:
  CProgramContext() = default;

  // Takes the host window and resolves its process once: a window's owner cannot change while the
  // window lives, so each record's sender is compared with this number.
  void SetHostWindow(HWND host);
  HWND HostWindow() const { return m_hHostWnd; }
  DWORD HostProcessId() const { return m_dwHostProcessId; }

  HMODULE m_hResourceDlls[kResourceDllCount] = {};
  CSKLRes* m_pSkin = nullptr;
  char m_szStartDate[260] = {0};
  bool m_bHostAskedQuit = false;  // the host's quit request (record kind 1, code 5)
  bool m_bHasYaHeiFont = false;   // "微软雅黑" is installed: the chat displays use it

 private:
  HWND m_hHostWnd = nullptr;
  DWORD m_dwHostProcessId = 0;
};

// The context's pieces for code that may run before or without it.
HWND ProgramHostWindow();
HMODULE ProgramPack(int index);
