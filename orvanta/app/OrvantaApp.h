// The application object of Orvanta: start-up, idle-time reconnect decision, exit.
#pragma once

#include <memory>

#include "orvanta/app/core/ProgramContext.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

struct CSetupConfig;
class CTimerManager;
class CTimeCounter;
class CMainCharacter;
class CVideoChannelInfo;
class CCrc32Checked_Manager;
class CObserverManage;
class CClientNetService;
class CRcDbManager;
class CDllRcImageManager;
class CSensitiveWordFilter;
class CActivitySwitch;
class CPembaClientWndMgr;
class CXmlConfig;

// Set at start-up when the font family "微软雅黑" is installed.
extern bool g_bHasYaHeiFont;

// The process-wide singletons, in creation order; destroyed in reverse. The settings come first
// (every other one may read them) and the software timers before any object that sets one.
struct AppSingletons {
  AppSingletons();
  ~AppSingletons();
  std::unique_ptr<CSetupConfig> setupConfig;
  std::unique_ptr<CTimerManager> timerManager;
  std::unique_ptr<CTimeCounter> timeCounter;
  std::unique_ptr<CMainCharacter> mainCharacter;
  std::unique_ptr<CVideoChannelInfo> channelInfo;
  std::unique_ptr<CCrc32Checked_Manager> checkCode;
  std::unique_ptr<CObserverManage> observerManage;
  std::unique_ptr<CClientNetService> netService;
  std::unique_ptr<CRcDbManager> rcDbManager;
  std::unique_ptr<CDllRcImageManager> rcImageManager;
  std::unique_ptr<CSensitiveWordFilter> wordFilter;
  std::unique_ptr<CActivitySwitch> activitySwitch;
  std::unique_ptr<CPembaClientWndMgr> clientWndMgr;
  std::unique_ptr<CXmlConfig> xmlConfig;
};

void CreateSingletons(AppSingletons& singletons);
void DestroySingletons(AppSingletons& singletons);

class COrvantaApp : public CWinApp {
 public:
  COrvantaApp();
  ~COrvantaApp() override;

  BOOL InitInstance() override;
  BOOL OnIdle(LONG count) override;
  int ExitInstance() override;

  BOOL ParseCommandLine();
  // main()'s arguments, whose token ParseCommandLine overwrites once it has read it, so that
  // neither the process's command line (/proc) nor a dump of the stack shows it.
  void SetArgumentMemory(int argc, char** argv) {
    m_argc = argc;
    m_argv = argv;
  }

  // Made first and gone last, so every other object can read it.
  CProgramContext m_context;
  std::unique_ptr<CSKLControlFactoryCom> m_pControlFactory;
  HFONT m_hAppFont = nullptr;
  HICON m_hIconLarge = nullptr;
  HICON m_hIconSmall = nullptr;

 protected:
  // The start-up steps; each returns FALSE after showing what the user must be told.
  virtual BOOL InitApp();
  virtual BOOL OpenSkin();
  virtual BOOL InitWindows();
  virtual BOOL LoadResourceDlls();
  virtual BOOL RegisterSkinWndClass();
  void FreeResourceDlls();
  void ProbeFonts();
  // Measures one line in the chat's face while the resource store derives its key on a thread of
  // its own: the process's first text opens the font map and the face, which the room's first chat
  // line would otherwise do only after waiting for the store.
  void OpenTextSystem();
  void ScrubToken();

  // Platform calls inside the steps, kept apart so each failure can be exercised.
  virtual BOOL StartOle();
  virtual BOOL CreateMainFrame();
  virtual BOOL StartWinsock();

  AppSingletons m_singletons;
  bool m_bWinsockStarted = false;
  int m_argc = 0;
  char** m_argv = nullptr;
};

// The application object, or null before it exists.
COrvantaApp* GetOrvantaApp();
