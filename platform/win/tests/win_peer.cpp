// A second process with one window, for tests of windows across processes. It prints its window
// handle, then serves messages until its window is destroyed.
//
//   win_peer [--delay MS] [--reply-to]
// WM_COPYDATA is answered with the sum of the record's bytes; --delay holds each answer back;
// --reply-to sends WM_USER+1 to the window whose handle is the record's first four bytes before
// answering (so the sender must serve messages while it waits).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win/win32.h"

namespace {

int g_delayMs = 0;
bool g_replyTo = false;

LRESULT PeerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COPYDATA: {
      auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lParam);
      if (g_delayMs) Sleep(static_cast<DWORD>(g_delayMs));
      LRESULT sum = 0;
      auto* bytes = static_cast<const uint8_t*>(cds->lpData);
      for (DWORD i = 0; i < cds->cbData; ++i) sum += bytes[i];
      if (g_replyTo && cds->cbData >= 4) {
        uint32_t target;
        memcpy(&target, bytes, 4);
        sum += SendMessageW(U32ToHandle(target), WM_USER + 1, 0, 0);
      }
      return sum + static_cast<LRESULT>(cds->dwData) * 1000000;
    }
    case WM_USER + 2:
      return static_cast<LRESULT>(platform::CurrentSenderProcessId());
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--delay") && i + 1 < argc) g_delayMs = atoi(argv[++i]);
    if (!strcmp(argv[i], "--reply-to")) g_replyTo = true;
  }
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PeerProc;
  wc.lpszClassName = u"WinPeer";
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, u"WinPeer", u"peer", WS_POPUP, 10, 20, 300, 200, nullptr, nullptr, nullptr, nullptr);
  printf("%u\n", HandleToU32(hwnd));
  fflush(stdout);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  return 0;
}
