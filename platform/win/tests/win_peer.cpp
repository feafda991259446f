// A second process with one window, for tests of windows across processes. It prints its window
// handle, then serves messages until its window is destroyed.
//
//   win_peer [--delay MS] [--reply-to] [--hostile HWND [--close]]
// WM_COPYDATA is answered with the sum of the record's bytes plus a million times dwData, or with
// the sender's process id for dwData 99; --delay holds each answer back; --reply-to sends a
// WM_COPYDATA (dwData 7, no bytes) to the window whose handle is the record's first four bytes
// before answering (so the sender must serve messages while it waits).
// --hostile posts and sends to HWND what no peer may send (private messages with chosen values,
// WM_TIMER with a procedure address, WM_SETTEXT with an address), then a WM_COPYDATA (dwData 5,
// bytes 1 2 3) and, with --close, a posted WM_CLOSE, printing "<what> <result>" for each. The
// private numbers are WM_USER+102 (sent, wParam an address) and WM_USER+104 (posted, lParam an
// address), where a program keeps its own notices.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win/win32.h"

namespace {

int g_delayMs = 0;
bool g_replyTo = false;
constexpr ULONG_PTR kAskSender = 99;

bool g_close = false;

void Hostile(HWND target) {
  constexpr LPARAM kAddress = 0x41414141;
  auto post = [&](const char* what, UINT msg, WPARAM wParam, LPARAM lParam) {
    printf("%s %d\n", what, PostMessageW(target, msg, wParam, lParam));
  };
  auto send = [&](const char* what, UINT msg, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    printf("%s %d\n", what,
           static_cast<int>(SendMessageTimeoutW(target, msg, wParam, lParam, SMTO_NORMAL, 5000, &result)));
  };
  // Numbers a program keeps for itself: a record pointer in lParam, a result pointer in wParam.
  post("post-user", WM_USER + 104, 0, kAddress);
  send("send-user", WM_USER + 102, kAddress, 0);
  post("post-timer", WM_TIMER, 1, kAddress);
  send("send-timer", WM_TIMER, 1, kAddress);
  post("post-app", WM_APP + 1, kAddress, kAddress);
  send("send-settext", WM_SETTEXT, 0, kAddress);
  uint8_t bytes[] = {1, 2, 3};
  COPYDATASTRUCT cds{5, sizeof bytes, bytes};
  DWORD_PTR result = 0;
  SendMessageTimeoutW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 5000, &result);
  printf("copydata %ld\n", static_cast<long>(result));
  if (g_close) post("close", WM_CLOSE, 0, 0);
  fflush(stdout);
}

LRESULT PeerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COPYDATA: {
      auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lParam);
      if (cds->dwData == kAskSender) return static_cast<LRESULT>(platform::CurrentSenderProcessId());
      if (g_delayMs) Sleep(static_cast<DWORD>(g_delayMs));
      LRESULT sum = 0;
      auto* bytes = static_cast<const uint8_t*>(cds->lpData);
      for (DWORD i = 0; i < cds->cbData; ++i) sum += bytes[i];
      if (g_replyTo && cds->cbData >= 4) {
        uint32_t target;
        memcpy(&target, bytes, 4);
        COPYDATASTRUCT back{7, 0, nullptr};
        sum += SendMessageW(U32ToHandle(target), WM_COPYDATA, reinterpret_cast<WPARAM>(hwnd),
                            reinterpret_cast<LPARAM>(&back));
      }
      return sum + static_cast<LRESULT>(cds->dwData) * 1000000;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  HWND hostileTarget = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--close")) g_close = true;
    if (!strcmp(argv[i], "--hostile") && i + 1 < argc)
      hostileTarget = U32ToHandle(static_cast<uint32_t>(strtoul(argv[++i], nullptr, 10)));
    if (!strcmp(argv[i], "--delay") && i + 1 < argc) g_delayMs = atoi(argv[++i]);
    if (!strcmp(argv[i], "--reply-to")) g_replyTo = true;
  }
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PeerProc;
  wc.lpszClassName = u"WinPeer";
  RegisterClassExW(&wc);
  HWND hwnd =
      CreateWindowExW(0, u"WinPeer", u"peer", WS_POPUP, 10, 20, 300, 200, nullptr, nullptr, nullptr, nullptr);
  printf("%u\n", HandleToU32(hwnd));
  fflush(stdout);
  if (hostileTarget) Hostile(hostileTarget);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  return 0;
}
