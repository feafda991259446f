/*
 * Runs the application: it remembers the one CWinApp, pumps messages with idle time between them
 * and carries the exit code out. The CWinApp constructor must have run before AfxWinMain, which
 * then calls InitInstance and Run. Run waits in PumpMessage, which leaves each message in
 * m_msgCur, where the idle test and ExitInstance read it.
 */
#include "platform/mfc/cwinapp.h"

#include "platform/win/module.h"
#include "platform/win/resources.h"

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(LPCWSTR appName) : m_strAppName(appName ? appName : u"") {
  g_app = this;
  m_hInstance = GetModuleHandleW(nullptr);
}

CWinApp::~CWinApp() {
  // A later application object may have taken the slot and must keep it.
  if (g_app == this) g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }
HINSTANCE AfxGetInstanceHandle() { return g_app ? g_app->m_hInstance : GetModuleHandleW(nullptr); }

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
  // Offer the message to the window objects from its window up to the main window.
  HWND stop = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
  // The innermost window is asked first; TRUE means the message is used up and will not be
  // dispatched.
  for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
    if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd))
      if (wnd->PreTranslateMessage(msg)) return TRUE;
    if (hwnd == stop) return FALSE;
  }
  // Reached by messages without a window and by windows whose parents do not lead to the main
  // window.
  if (m_pMainWnd && m_pMainWnd->m_hWnd && m_pMainWnd->PreTranslateMessage(msg)) return TRUE;
  return FALSE;
}

BOOL CWinThread::PumpMessage() {
  if (!GetMessageW(&m_msgCur, nullptr, 0, 0)) return FALSE;
  if (!PreTranslateMessage(&m_msgCur)) {
    TranslateMessage(&m_msgCur);
    DispatchMessageW(&m_msgCur);
  }
  return TRUE;
}

BOOL CWinThread::IsIdleMessage(MSG* msg) {
  // Mouse moves and paints come often without changing anything worth idle work.
  return msg->message != WM_MOUSEMOVE && msg->message != WM_PAINT && msg->message != 0x0118 ? TRUE : FALSE;
}

BOOL CWinThread::OnIdle(LONG count) {
  // Pointers from CWnd::FromHandle end here, so they must not be kept across idle time.
  if (count >= 1) CWnd::DeleteTempMap();
  return FALSE;
}

// After WM_QUIT this is the code given to PostQuitMessage.
int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

int CWinThread::Run() {
  BOOL idle = TRUE;
  LONG idleCount = 0;
  for (;;) {
    // Idle work repeats until OnIdle returns FALSE or a message waits; then GetMessageW blocks.
    while (idle && !PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(idleCount++)) idle = FALSE;
    }
    do {
      if (!PumpMessage()) return ExitInstance();
      if (IsIdleMessage(&m_msgCur)) {
        idle = TRUE;
        idleCount = 0;
      }
    } while (PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
  }
}

BOOL CWinApp::OnIdle(LONG count) {
  CWinThread::OnIdle(count);
  // Asks for a second round, since temporary windows are deleted only from count 1.
  return count < 1 ? TRUE : FALSE;
}

BOOL AfxPumpMessage() {
  // Going through the application keeps PreTranslateMessage and m_msgCur working in modal loops.
  if (CWinApp* app = AfxGetApp()) return app->PumpMessage();
  MSG msg;
  if (!GetMessageW(&msg, nullptr, 0, 0)) return FALSE;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
  return TRUE;
}

int AfxWinMain(int argc, char** argv) {
  platform::SetProcessArguments(argc, argv);
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  int code;
  if (!app->InitInstance()) {
    code = app->ExitInstance();
  } else {
    code = app->Run();
  }
  // Windows still open at the end go the way MFC's termination takes them.
  if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
  return code;
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) { return TRUE; }
BOOL AfxOleInit() { return TRUE; }
void AfxOleTerm(BOOL) {}
void AfxEnableControlContainer() {}
