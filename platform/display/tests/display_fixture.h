// A window class that paints itself in one colour and records the messages it gets, and a message
// pump that runs until a condition holds.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "platform/gfx/gdi.h"
#include "platform/win/window.h"
#include "testing/pump_until.h"

namespace display_test {

struct Recorder {
  std::vector<MSG> messages;
  std::vector<RECT> paintRects;
  // Read at paint time, so a test can change it between paints and tell new pixels from old ones.
  COLORREF color = RGB(255, 0, 0);
  LRESULT hitTest = HTCLIENT;

  int Count(UINT msg) const {
    int n = 0;
    for (const MSG& m : messages) n += m.message == msg;
    return n;
  }
  // Points into messages, so the result is valid only until the next message is recorded or the
  // recorder is reset.
  const MSG* Last(UINT msg) const {
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
      if (it->message == msg) return &*it;
    return nullptr;
  }
};

// One recorder serves all windows of this class; tests tell windows apart by the hwnd in each
// message. Assign a fresh Recorder before a test, or it sees what the last one left.
inline Recorder& Rec() {
  static Recorder r;
  return r;
}

inline LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Recorder& r = Rec();
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      HBRUSH brush = CreateSolidBrush(r.color);
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(dc, &client, brush);
      DeleteObject(brush);
      EndPaint(hwnd, &ps);
      // rcPaint bounds the update region, while the fill above covers the whole client area and
      // relies on BeginPaint's clipping.
      r.paintRects.push_back(ps.rcPaint);
      return 0;
    }
    case WM_NCHITTEST: return r.hitTest;
    case WM_CLOSE:
      r.messages.push_back(MSG{hwnd, msg, wParam, lParam, 0, {0, 0}});
      return 0;  // recorded, not closed
    default:
      // Keyboard, mouse, cursor and activation messages are recorded and still get their default
      // handling. Painting and hit tests return earlier and never enter messages.
      if ((msg >= WM_KEYDOWN && msg <= WM_SYSCHAR) || (msg >= WM_MOUSEMOVE && msg <= WM_MOUSEWHEEL) ||
          msg == WM_SETCURSOR || msg == WM_MOUSELEAVE || msg == WM_ACTIVATE)
        r.messages.push_back(MSG{hwnd, msg, wParam, lParam, 0, {0, 0}});
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

inline const char16_t* RecordingClass() {
  static const char16_t* name = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Without this style a second quick click would arrive as another WM_LBUTTONDOWN instead of
    // WM_LBUTTONDBLCLK.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = u"DisplayTestWnd";
    RegisterClassExW(&wc);
    return u"DisplayTestWnd";
  }();
  return name;
}

inline HWND MakeWindow(int x, int y, int w, int h, DWORD exStyle = 0, HWND owner = nullptr) {
  // WS_VISIBLE is not set, so the window stays hidden until the test calls ShowWindow.
  return CreateWindowExW(exStyle, RecordingClass(), u"测试窗口", WS_POPUP, x, y, w, h, owner, nullptr,
                         nullptr, nullptr);
}

// Runs the calling thread's message loop until `done` holds or the time is up.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
  return test_child::PumpUntil(done, std::chrono::milliseconds(timeoutMs));
}

}  // namespace display_test
