/*
 * Keeps one host window per type and places it against the room window or, for type 2, the default
 * scene button. SetClientWnd records and places a window, OnMainWndMove places them all again and
 * drops the dead ones, and CloseClientWnd forgets them and asks them to close.
 */
#include "orvanta/app/host/PembaClientWndMgr.h"

#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/RoomServices.h"
#include "platform/win/win32.h"

bool CPembaClientWndMgr::SetClientWnd(int type, HWND hwnd) {
  // A null or dead handle removes the type; the result then tells whether there was one to remove.
  if (!hwnd || !IsWindow(hwnd)) return m_mapWnds.erase(type) > 0;
  // Stored before placing, so a window that comes while there is no room is kept for a later move.
  m_mapWnds[type] = hwnd;
  return OnMove_PembaClientWnd(type, hwnd);
}

bool CPembaClientWndMgr::OnMove_PembaClientWnd(int type, HWND hwnd) {
  CWnd* room = LiveRoomWindow();
  if (!room || !hwnd || !IsWindow(hwnd)) return false;
  RECT own{}, anchor{};
  GetWindowRect(hwnd, &own);
  const int w = own.right - own.left, h = own.bottom - own.top;
  if (type == 2) {
    if (RoomServices().GetDefaultSceneButtonRect(&anchor)) {
      // The button's rectangle is relative to the room's client area, while the window is placed
      // in screen coordinates.
      POINT topLeft{anchor.left, anchor.top}, bottomRight{anchor.right, anchor.bottom};
      ClientToScreen(room->m_hWnd, &topLeft);
      ClientToScreen(room->m_hWnd, &bottomRight);
      anchor = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    } else {
      anchor = RECT{0, 0, 0, 0};
    }
  } else {
    GetWindowRect(room->m_hWnd, &anchor);
  }
  const int roomW = anchor.right - anchor.left, roomH = anchor.bottom - anchor.top;
  int x = 0, y = 0;
  switch (type) {
    // Centred: a window 400 wide over a room 1000 wide at left 100 gets x = 100 + 300 = 400.
    case 1: x = anchor.left + (roomW - w) / 2, y = anchor.top + (roomH - h) / 2; break;
    case 2: x = anchor.left - 30, y = anchor.top - h; break;
    case 3: x = anchor.left + 5, y = anchor.top + 75; break;
    case 4: x = anchor.left + 735, y = anchor.top + 180; break;
    case 6: x = anchor.left, y = anchor.top; break;
    // Other types stay where they are; true keeps OnMainWndMove from dropping them.
    default: return true;
  }
  SetWindowPos(hwnd, nullptr, x, y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
  WriteLog("[%s] 移动窗口, 窗口类型:%d \n", "CPembaClientWndMgr::OnMove_PembaClientWnd", type);
  return true;
}

void CPembaClientWndMgr::OnMainWndMove() {
  if (!LiveRoomWindow()) return;
  for (auto it = m_mapWnds.begin(); it != m_mapWnds.end();) {
    // The room was checked above, so a failure here means the window is gone.
    if (!OnMove_PembaClientWnd(it->first, it->second))
      it = m_mapWnds.erase(it);
    else
      ++it;
  }
}

void CPembaClientWndMgr::CloseClientWnd(int type) {
  if (type != 0) {
    auto it = m_mapWnds.find(type);
    if (it == m_mapWnds.end()) return;
    HWND hwnd = it->second;
    // Forgotten before the close is sent, as the send waits and other calls may change the map
    // meanwhile.
    m_mapWnds.erase(it);
    if (IsWindow(hwnd)) SendMessageW(hwnd, WM_CLOSE, 0, 0);
    return;
  }
  std::map<int, HWND> all;
  // Emptying the map first lets the loop run over a private copy for the same reason.
  all.swap(m_mapWnds);
  for (auto& [t, hwnd] : all)
    if (IsWindow(hwnd)) SendMessageW(hwnd, WM_CLOSE, 0, 0);
}
