// The application object: start-up, the message loop with idle time, exit.
#pragma once

#include "platform/mfc/cwnd.h"

class CWinThread {
 public:
  CWinThread() = default;
  virtual ~CWinThread() = default;

  virtual BOOL InitInstance() { return TRUE; }
  virtual int Run();
  virtual BOOL OnIdle(LONG count);
  virtual int ExitInstance();
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual BOOL PumpMessage();
  virtual BOOL IsIdleMessage(MSG* msg);

  CWnd* m_pMainWnd = nullptr;
  MSG m_msgCur{};
};

class CWinApp : public CWinThread {
 public:
  explicit CWinApp(LPCWSTR appName = nullptr);
  ~CWinApp() override;

  BOOL OnIdle(LONG count) override;

  void SetAppID(LPCWSTR id) { m_strAppId = id; }
  void SetRegistryKey(LPCWSTR key) { m_strRegistryKey = key; }
  void EnableTaskbarInteraction(BOOL enable) { m_bTaskbarInteraction = enable; }

  HINSTANCE m_hInstance = nullptr;
  CString m_strAppName;
  CString m_strAppId;
  CString m_strRegistryKey;
  BOOL m_bTaskbarInteraction = TRUE;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
// Retrieves and dispatches one message on the calling thread (FALSE for WM_QUIT).
BOOL AfxPumpMessage();

// InitInstance, then the message loop and ExitInstance (ExitInstance alone when InitInstance fails),
// as the MFC entry point runs them; returns the exit code.
int AfxWinMain(int argc, char** argv);

// Shims for start-up calls that have nothing to do on this system.
struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc);
BOOL AfxOleInit();
void AfxOleTerm(BOOL justRevoke = FALSE);
void AfxEnableControlContainer();
