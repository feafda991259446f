/*
 * Brings the program up in stages and takes it down again. InitInstance runs InitApplication,
 * which reads the command line and makes the hidden frame, then OpenSkin, which ends in
 * InitWindows and the race window. A refused command line is carried in m_bRejected with a posted
 * quit message, not in a FALSE return, so the callers look at the flag before going on. Handles
 * gathered on the way are published through the skin context, the game context and the host link
 * before the race window is created.
 */
#include "game/app/GameApp.h"

#include <cstdarg>
#include <cstdio>

#include "common/CommonLog.h"
#include "common/CrashReport.h"
#include "common/SkinContext.h"
#include "common/SkinStartup.h"
#include "game/app/GameCommandLine.h"
#include "game/app/GameContext.h"
#include "game/app/GameMainFrame.h"
#include "game/app/HostLink.h"
#include "game/ui/GameWnd.h"
#include "platform/display/message_box.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/icons.h"
#include "platform/vqsystem/vqSystem.h"
#include "platform/win/named_mutex.h"
#include "platform/win/win32.h"

namespace {

CGameApp* g_gameApp = nullptr;
constexpr WCHAR kCaption[] = u"Pemba";

// The system library's writer, in the shape the skin library and the shared code call.
int GameLog(const char* format, ...) {
  // vsnprintf bounds the write and ends it with a NUL, so text beyond 4095 bytes is cut.
  char text[4096];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // Passed as an argument, so a percent sign in the finished text is not read as a format again.
  Release_WriteLogF("%s", text);
  return 0;
}

}  // namespace

CGameApp* GetGameApp() {
  return g_gameApp;
}

CGameApp::CGameApp() : CWinApp(u"Game") {
  g_gameApp = this;
}

CGameApp::~CGameApp() {
  // The shared context may still hold this font; it is cleared first so that no one picks up a
  // deleted handle there.
  if (GetSkinContext().appFont == m_hAppFont) GetSkinContext().appFont = nullptr;
  if (m_hAppFont) DeleteObject(m_hAppFont);
  if (g_gameApp == this) g_gameApp = nullptr;
}

BOOL CGameApp::InitInstance() {
  // FALSE means the frame could not be made; a rejected command line comes back as TRUE.
  if (!InitApplication()) return FALSE;
  // A command line that names no host ends the program quietly: no skin, no window, no box.
  if (m_bRejected) return TRUE;
  OpenSkin();
  return TRUE;
}

BOOL CGameApp::InitApplication() {
  InstallCrashHandler("Game");
  SetCommonLog(&GameLog);
  INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), 0xFF};
  InitCommonControlsEx(&icc);
  m_pUserInfo = std::make_unique<CPembaUserInfo>();
  m_pUserInfoExtern = std::make_unique<CPembaUserInfo_Extern>();
  m_pGuaJi = std::make_unique<CCarGameGuaJiManager>();
  CWinApp::InitInstance();
  AfxOleInit();
  AfxEnableControlContainer();
  SetRegistryKey(u"Game");
  ParseCommandLine();
  // No frame is made for a refused start, so m_pFrame stays null and ExitInstance skips it.
  if (m_bRejected) return TRUE;
  const CString title = ChooseFrameTitle();
  auto* frame = new CMainFrame;  // frames delete themselves with their window
  if (!frame->CreateEx(0, nullptr, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, nullptr, nullptr)) {
    Release_WriteLogF("主框架窗口创建失败\n");
    return FALSE;
  }
  frame->ModifyStyleEx(0, WS_EX_TRANSPARENT);
  frame->EnableWindow(TRUE);
  m_pFrame = frame;
  m_pMainWnd = frame;
  m_hFrameWnd = frame->m_hWnd;
  return TRUE;
}

void CGameApp::ParseCommandLine() {
  m_tokens = SplitGameCommandLine(GetCommandLineW(), true);
  if (m_tokens.empty()) {
    Release_WriteLogF("参数错误，启动失败!");
    m_bRejected = true;
    PostQuitMessage(0);
    return;
  }
  // Only a decimal handle may name the mutex: no other text of the command line names kernel
  // objects.
  uint32_t host = 0;
  if (!ParseWindowToken(m_tokens[0], &host)) {
    m_bRejected = true;
    PostQuitMessage(0);
    return;
  }
  // The text of token 0 is the mutex name, which allows one game per host window: a second start
  // with "1234" finds the name taken and quits. GetLastError must be read straight after the call.
  // The mutex handle is not closed here, so the name stays taken while the process lives.
  CreateMutexW(nullptr, TRUE, m_tokens[0].c_str());
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    m_bRejected = true;
    PostQuitMessage(0);
    return;
  }
  // Token 1 must be present, but its value may be 0: ParseNumberToken gives 0 for text without
  // leading digits.
  if (!IsWindow(U32ToHandle(host)) || m_tokens.size() < 2) {
    m_bRejected = true;
    PostQuitMessage(0);
    return;
  }
  const uint32_t owner = ParseNumberToken(m_tokens[1]);
  // Token 2 is optional. With "1" the start quits if the PopOnce name exists and otherwise takes
  // it; with "0" or no token the name is not touched.
  if (m_tokens.size() > 2 && ParseNumberToken(m_tokens[2]) != 0) {
    CreateMutexW(nullptr, TRUE, u"PopOnce");
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
      Release_WriteLogF("Pop Once!\n");
      m_bRejected = true;
      PostQuitMessage(0);
      return;
    }
  }
  // Stored only after the checks have passed, so a rejected start leaves the context and the link
  // without a host.
  m_dwOwnerWnd = owner;
  m_dwHostWnd = host;
  GameContext& context = GetGameContext();
  context.hostWindow = U32ToHandle(host);
  context.ownerWindow = U32ToHandle(owner);
  GetHostLink()->SetAppHostWindow(context.hostWindow);
}

void CGameApp::OpenSkin() {
  SkinContext& skins = GetSkinContext();
  skins.program = SkinProgram::kGame;
  skins.windowClass = u"GameWnd";
  skins.hideAnimation = false;
  // The skin code gets a raw pointer; this member keeps the factory alive until ExitInstance.
  m_pControlFactory = std::make_unique<CSKLControlFactoryCom>();
  const SkinOpening how{u"skin\\GameSkin.skl",
                        u"skin\\GameSkin.skn",
                        "PembaSkin.skl文件版本号:%s\n",
                        "DefaultSkin.skn文件版本号:%s\n",
                        &GameLog,
                        [](const CString& text) { MessageBoxW(nullptr, text, kCaption, MB_OK); }};
  // A false return and a true return without a skin both end the start, but the log line is
  // written only when there is no skin.
  if (!OpenProgramSkin(how, m_pControlFactory.get(), &m_pSkin) || !m_pSkin) {
    if (!m_pSkin) Release_WriteLogF("没有皮肤，无法启动\n");
    PostQuitMessage(0);
    return;
  }
  skins.skin = m_pSkin;
  // Exit code 1 is kept for a failed race window; missing resources or a failed class registration
  // quit with 0.
  if (!InitWindows()) PostQuitMessage(m_bWindowFailed ? 1 : 0);
}

BOOL CGameApp::LoadResources() {
  WCHAR dir[260] = {};
  CFileHelper::GetModuleDir(dir, 260);
  // No separator is added here, so the directory must already end in one.
  const std::u16string pack = std::u16string(dir) + u"packzeta.dll";
  m_hImagePack = LoadLibraryW(pack.c_str());
  if (!m_hImagePack) {
    MessageBoxW(nullptr, u"packzeta.dll加载失败", kCaption, MB_OK);
    return FALSE;
  }
  // The icons are optional: a null one does not stop the start, while a missing image pack or font
  // does.
  m_hBigIcon = LoadIconW(m_hInstance, MAKEINTRESOURCEW(128));
  m_hSmallIcon = LoadIconW(m_hInstance, MAKEINTRESOURCEW(129));
  m_hAppFont = CreateFontW(12, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 32, u"宋体");
  return m_hAppFont ? TRUE : FALSE;
}

BOOL CGameApp::InitWindows() {
  SetThreadLocale(2052);
  if (!LoadResources()) return FALSE;
  SkinContext& skins = GetSkinContext();
  skins.bigIcon = m_hBigIcon;
  skins.smallIcon = m_hSmallIcon;
  GetGameContext().imagePack = m_hImagePack;
  if (!RegisterProgramWndClass(u"GameWnd", m_hInstance, m_hBigIcon, &GameLog)) {
    MessageBoxW(nullptr, u"窗口初始化失败，请联系客服人员。", kCaption, MB_OK);
    return FALSE;
  }
  skins.appFont = m_hAppFont;
  CGameWnd* window = CreateGameWnd();
  // A null window alone does not count as failure; start-up stops only when GameWndCreationFailed
  // agrees.
  if (!window && GameWndCreationFailed()) {
    // Without its window nothing would ever end the program.
    Release_WriteLogF("赛车窗口创建失败，程序退出\n");
    // Read by OpenSkin to choose the exit code.
    m_bWindowFailed = true;
    return FALSE;
  }
  if (m_pGuaJi) m_pGuaJi->LoadSettings();
  // The window is looked up again because the local pointer may be null at this point.
  if (CGameWnd* game = GetGameWnd()) game->ShowExplainOnce();
  return TRUE;
}

int CGameApp::ExitInstance() {
  m_pControlFactory.reset();
  if (m_pFrame) {
    // The frame may already have deleted itself, so m_pFrame is used only while the separately
    // kept handle still names a window.
    if (m_hFrameWnd && IsWindow(m_hFrameWnd)) m_pFrame->DestroyWindow();  // the frame deletes itself
    m_pFrame = nullptr;
    m_hFrameWnd = nullptr;
  }
  // Both stored copies of the handle are cleared after the release, so neither keeps naming an
  // unloaded module.
  if (m_hImagePack) FreeLibrary(m_hImagePack);
  m_hImagePack = nullptr;
  GetGameContext().imagePack = nullptr;
  m_pUserInfo.reset();
  m_pUserInfoExtern.reset();
  return CWinApp::ExitInstance();
}
