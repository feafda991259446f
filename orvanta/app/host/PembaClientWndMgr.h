// The host client's windows shown over the room: remembered by type, placed relative to the room
// window, moved with it and closed with it.
#pragma once

#include <map>

#include "common/Singleton.h"
#include "platform/win/types.h"

// Made by the application object at start-up; GetInstance() is null before and after.
class CPembaClientWndMgr : public Singleton<CPembaClientWndMgr> {
 public:
  CPembaClientWndMgr() = default;

  bool SetClientWnd(int type, HWND hwnd);
  bool OnMove_PembaClientWnd(int type, HWND hwnd);
  void OnMainWndMove();
  void CloseClientWnd(int type);

  const std::map<int, HWND>& windows() const { return m_mapWnds; }

 private:
  std::map<int, HWND> m_mapWnds;
};
