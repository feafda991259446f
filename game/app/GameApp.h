// Game's application object: start-up in its fixed order (crash handler, singletons, command
// line, hidden frame, skin, image pack, window class, race window, hang-up settings, explanation
// label) and the exit order.
#pragma once

#include <memory>
#include <vector>

#include "game/app/PembaUserInfo.h"
#include "game/race/CarGameGuaJiManager.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CMainFrame;

class CGameApp : public CWinApp {
 public:
  CGameApp();
  ~CGameApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  BOOL InitApplication();
  void ParseCommandLine();
  void OpenSkin();
  BOOL InitWindows();
  BOOL LoadResources();

  CSKLRes* GetSkin() const { return m_pSkin; }
  HICON GetBigIcon() const { return m_hBigIcon; }
  HICON GetSmallIcon() const { return m_hSmallIcon; }
  HFONT GetAppFont() const { return m_hAppFont; }
  HMODULE GetImagePack() const { return m_hImagePack; }
  uint32_t GetHostWindow() const { return m_dwHostWnd; }
  uint32_t GetOwnerWindow() const { return m_dwOwnerWnd; }

 private:
  HWND m_hFrameWnd = nullptr;
  CMainFrame* m_pFrame = nullptr;
  CSKLRes* m_pSkin = nullptr;
  std::unique_ptr<CSKLControlFactoryCom> m_pControlFactory;
  HICON m_hBigIcon = nullptr;
  HICON m_hSmallIcon = nullptr;
  HFONT m_hAppFont = nullptr;
  HMODULE m_hImagePack = nullptr;
  std::vector<std::u16string> m_tokens;
  uint32_t m_dwHostWnd = 0;
  uint32_t m_dwOwnerWnd = 0;
  bool m_bRejected = false;
  bool m_bWindowFailed = false;

  std::unique_ptr<CPembaUserInfo> m_pUserInfo;
  std::unique_ptr<CPembaUserInfo_Extern> m_pUserInfoExtern;
  std::unique_ptr<CCarGameGuaJiManager> m_pGuaJi;  // lives until the process ends
};

CGameApp* GetGameApp();
