/*
 * Records what the skin library sends to a test window and logs, so tests can check it afterwards.
 * A window made by FormWindow uses RecordingProc, which appends a Note to one process-wide list;
 * the log hook, installed when TestSkin first runs, fills a second list that TakeLog empties. Both
 * lists and the fill colour are plain shared state without locks.
 */
#include "skin_fixture.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/gfx/gdi.h"
#include "platform/win/module.h"
#include "platform/win/wstr.h"
#include "testing/pump_until.h"

namespace skin_test {

namespace {

COLORREF g_fill = CLR_INVALID;
std::vector<std::string> g_log;

int CaptureLog(const char* format, ...) {
  char line[2048];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  // vsnprintf keeps one byte for the terminator, so a line past 2047 characters is cut there.
  g_log.emplace_back(line);
  return 0;
}

LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const bool skl = msg == WM_SKL_BUTTONDOWN || msg == WM_SKL_CLICK || msg == WM_SKL_MOUSEHOVER ||
                   msg == WM_SKL_ITEMACTIVATE || msg == WM_SKL_MOUSELEAVE || msg == WM_SKL_MOUSEENTER ||
                   msg == WM_SKL_HIDE_ANIM_END || msg == WM_SKL_RCLICK || msg == WM_SKL_SETFOCUS ||
                   msg == WM_SKL_KILLFOCUS || msg == WM_SKL_TABCHANGED || msg == WM_SKL_TABITEMCLICK ||
                   msg == WM_SKL_EDITCHANGE || msg == WM_SKL_CHECKCHANGED || msg == WM_SKL_RICHEDITNOTIFY ||
                   msg == WM_SKL_FREEDRAW || msg == WM_SKL_MENUCOMMAND || msg == WM_SKL_SLIDERTRACK;
  if (!skl) return DefWindowProcW(hwnd, msg, wParam, lParam);
  Note n;
  n.msg = msg;
  n.wParam = wParam;
  n.lParam = lParam;
  if (msg == WM_SKL_FREEDRAW && wParam) {
    n.draw = *reinterpret_cast<SKLFreeDrawInfo*>(wParam);
    // The copied record still holds the sender's pointer, so the rectangle is copied too and can
    // be read after the message returns.
    if (n.draw.target) n.drawTarget = *n.draw.target;
    if (g_fill != CLR_INVALID && n.draw.hdc && n.draw.target) {
      HBRUSH brush = CreateSolidBrush(g_fill);
      FillRect(n.draw.hdc, n.draw.target, brush);
      DeleteObject(brush);
    }
  }
  if (msg == WM_SKL_RICHEDITNOTIFY && wParam) {
    n.rich = *reinterpret_cast<SKLRichEditNotify*>(wParam);
    if (n.rich.kind == SKL_RN_LINKTEXT && n.rich.a) n.text = reinterpret_cast<LPCWSTR>(n.rich.a);
  }
  Notes().push_back(n);
  return 0;
}

void RegisterTestClass() {
  static bool done = false;
  if (done) return;
  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &RecordingProc;
  wc.lpszClassName = u"SkinTestWnd";
  RegisterClassW(&wc);
  done = true;
}

}  // namespace

std::vector<Note>& Notes() {
  static std::vector<Note> notes;
  return notes;
}

std::vector<Note> NotesOf(UINT msg) {
  std::vector<Note> out;
  for (const Note& n : Notes())
    if (n.msg == msg) out.push_back(n);
  return out;
}

void SetFreeDrawFill(COLORREF color) {
  // The colour outlives any FormWindow; passing CLR_INVALID turns filling off again.
  g_fill = color;
}

std::string TestDataDir() {
  return SKIN_TEST_DATA;
}

std::string ProgramDir() {
  const char* dir = getenv("ORVANTA_PROGRAM_DIR");
  return dir ? std::string(dir) + "/" : std::string("./");
}

CSKLRes* TestSkin() {
  static CSKLRes* skin = [] {
    // Hooked before the skin opens so that lines logged during opening are kept. The static runs
    // this once, and a null result would be kept too.
    SKLGetSKLFacade()->SetWriteLogFn(&CaptureLog);
    const std::u16string dir = platform::Utf8ToUtf16(TestDataDir());
    return SKLGetSKLFacade()->OpenSkinW((dir + u"/test.skl").c_str(), (dir + u"/test.skn").c_str(), 0, 0, 0);
  }();
  return skin;
}

FormWindow::FormWindow(const char16_t* form, CSKLRes* skin) {
  RegisterTestClass();
  if (!skin) skin = TestSkin();
  hwnd_ = CreateWindowExW(0, u"SkinTestWnd", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (hwnd_ && skin) form_ = skin->CreateSkyloom(form, hwnd_);
  // Drops notifications sent during creation. The list is shared, so making a second window also
  // erases the first one's notes.
  Notes().clear();
}

FormWindow::~FormWindow() {
  // A test may have destroyed the window already. Clearing comes after, to drop notes sent during
  // destruction.
  if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
  Notes().clear();
}

void Pump() {
  test_child::RunPendingMessages();
}

std::vector<std::string> TakeLog() {
  // Ensures the hook is installed; a first call also returns the lines from opening the skin.
  TestSkin();
  std::vector<std::string> out;
  out.swap(g_log);
  return out;
}

}  // namespace skin_test
