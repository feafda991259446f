/*
 * Starts and ends the program around one COrvantaApp. InitInstance runs its steps in a fixed order
 * (InitApp, the fonts, OpenSkin, InitWindows) and stops at the first that reports failure. InitApp
 * builds the singletons before ParseCommandLine stores the user, token and channel in them;
 * InitWindows creates the room window once DLLs, font, window class and Winsock are ready. The
 * steps share m_context and the skin context. While the program runs, OnIdle acts on a lost
 * connection, and ExitInstance sends its farewells before it tears the same objects down.
 */
#include "orvanta/app/OrvantaApp.h"

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "common/CommonLog.h"
#include "common/CrashReport.h"
#include "common/SkinContext.h"
#include "common/SkinStartup.h"
#include "common/SysMsgBox.h"
#include "orvanta/Net/ChannelRequests.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/Net/FrameAllocator.h"
#include "orvanta/app/MainFrm.h"
#include "orvanta/app/OrvantaCrashReport.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/Crc32Checked.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/core/TimerManager.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/host/ActivitySwitch.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/app/host/PembaClientWndMgr.h"
#include "orvanta/app/res/DllRcImageManager.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/app/text/SensitiveWordFilter.h"
#include "orvanta/app/web/HttpLibrarySetUp.h"
#include "orvanta/app/web/ObserverManage.h"
#include "orvanta/gifts/XmlConfig.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/icons.h"
#include "platform/win/win32.h"

bool g_bHasYaHeiFont = false;

namespace {

constexpr WCHAR kCaption[] = u"Pemba提示";
// ParseCommandLine skips these 8 characters by number to reach the token and ScrubToken masks what
// follows them, so a new spelling must keep both in step.
constexpr char kTokenOption[] = "-mytoken";

// An optional DLL needs no failure text: LoadResourceDlls reads `failure` only when a required one
// did not load.
struct ResourceDll {
  const WCHAR* file;
  bool required;
  const char* failure;
};
// Row i fills m_hResourceDlls[i], so the order of the rows decides which handle sits in which
// slot.
constexpr ResourceDll kResourceDlls[kResourceDllCount] = {
    {u"packalpha.dll", true, "packalpha.dll加载失败。"},
    {u"packbeta.dll", true, "packbeta.dll加载失败。"},
    {u"packgamma.dll", true, "packgamma.dll加载失败。"},
    {u"packdelta.dll", true, "packdelta.dll加载失败。"},
    {u"packeps_1.dll", false, nullptr},
    {u"packeps_2.dll", false, nullptr},
    {u"packeps_3.dll", false, nullptr},
    {u"packeps_4.dll", false, nullptr},
};

// Messages shown before any window exists have the desktop as owner.
int ShowStartupFailure(const CString& text) {
  return ShowSysMsgBox(text, CWnd::FromHandle(GetDesktopWindow()), 0, 4, kCaption);
}

// The leading decimal digits as an unsigned 64-bit number (no sign; saturates past the largest).
uint64_t ReadChannelId(const char* text) {
  uint64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    const uint64_t digit = static_cast<uint64_t>(*text - '0');
    // The test runs before the multiplication, so `value` cannot wrap. With 1844674407370955161
    // read so far, a next digit 5 passes and gives exactly UINT64_MAX, while a 6 lowers the limit
    // to 1844674407370955160 and saturates.
    if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

AppSingletons::AppSingletons() = default;
// Covers a run that never reached ExitInstance. After ExitInstance the pointers are already null
// and the resets do nothing, though StopHttpLibrary is called once more.
AppSingletons::~AppSingletons() {
  DestroySingletons(*this);
}

// The HTTP library and the frame allocator are set up before the first object, and the settings
// are loaded from beside the executable before the next one is built.
void CreateSingletons(AppSingletons& s) {
  StartHttpLibrary();
  FrameAllocator::init();
  s.setupConfig = std::make_unique<CSetupConfig>();
  s.setupConfig->Load(GetExeDir() + u"Orvanta_setup.ini");
  s.timerManager = std::make_unique<CTimerManager>();
  s.timeCounter = std::make_unique<CTimeCounter>();
  s.mainCharacter = std::make_unique<CMainCharacter>();
  s.channelInfo = std::make_unique<CVideoChannelInfo>();
  s.checkCode = std::make_unique<CCrc32Checked_Manager>();
  s.observerManage = std::make_unique<CObserverManage>();
  s.netService = std::make_unique<CClientNetService>();
  s.rcDbManager = std::make_unique<CRcDbManager>();
  s.rcImageManager = std::make_unique<CDllRcImageManager>();
  s.wordFilter = std::make_unique<CSensitiveWordFilter>();
  s.activitySwitch = std::make_unique<CActivitySwitch>();
  s.clientWndMgr = std::make_unique<CPembaClientWndMgr>();
  s.xmlConfig = std::make_unique<CXmlConfig>();
}

// The explicit resets let ExitInstance tear everything down while the application object still
// lives, and let the HTTP library stop only after its possible users are gone. Keep the list the
// mirror image of CreateSingletons.
void DestroySingletons(AppSingletons& s) {
  s.xmlConfig.reset();
  s.clientWndMgr.reset();
  s.activitySwitch.reset();
  s.wordFilter.reset();
  s.rcImageManager.reset();
  s.rcDbManager.reset();
  s.netService.reset();
  s.observerManage.reset();
  s.checkCode.reset();
  s.channelInfo.reset();
  s.mainCharacter.reset();
  s.timeCounter.reset();
  s.timerManager.reset();
  s.setupConfig.reset();
  StopHttpLibrary();
}

namespace {
// Set by the constructor and cleared by the destructor of the same object; not owned.
COrvantaApp* g_orvantaApp = nullptr;
}

COrvantaApp* GetOrvantaApp() {
  return g_orvantaApp;
}

COrvantaApp::COrvantaApp() : CWinApp(u"Orvanta") {
  SetAppID(u"Orvanta.AppID.NoVersion");
  g_orvantaApp = this;
}

COrvantaApp::~COrvantaApp() {
  // The skin context holds a copy of the font handle, so it is cleared before the font is deleted,
  // but only if it still holds this one.
  if (GetSkinContext().appFont == m_hAppFont) GetSkinContext().appFont = nullptr;
  if (m_hAppFont) DeleteObject(m_hAppFont);
  if (g_orvantaApp == this) g_orvantaApp = nullptr;
}

// Each failing step returns FALSE at once, so later steps may rely on the earlier ones. The hold
// below lives until this function returns, whichever way it does.
BOOL COrvantaApp::InitInstance() {
  // The HTTP library loads once the windows are made and registered with the host.
  const CHttpLibraryHold httpLibraryLater;
  SetCommonLog(&WriteLog);
  SkinContext& skins = GetSkinContext();
  skins.program = SkinProgram::kOrvanta;
  skins.windowClass = u"OrvantaWnd";
  WriteLog("[COrvantaApp::InitInstance] 启动：InitApp\n");
  if (!InitApp()) return FALSE;
  // Read only now because InitApp creates and loads the settings; without settings the animation
  // stays off.
  skins.hideAnimation = GetSetupConfig() && GetSetupConfig()->bOpenSklAni != 0;
  WriteLog("[COrvantaApp::InitInstance] 启动：字体检测\n");
  ProbeFonts();
  OpenTextSystem();
  WriteLog("[COrvantaApp::InitInstance] 启动：OpenSkin\n");
  if (!OpenSkin()) return FALSE;
  WriteLog("[COrvantaApp::InitInstance] 启动：InitWindows\n");
  if (!InitWindows()) return FALSE;
  WriteLog("[COrvantaApp::InitInstance] 启动完成\n");
  return TRUE;
}

BOOL COrvantaApp::StartOle() {
  return AfxOleInit();
}
BOOL COrvantaApp::StartWinsock() {
  return InitWinsock() ? TRUE : FALSE;
}

BOOL COrvantaApp::CreateMainFrame() {
  auto* frame = new CMainFrame;  // a frame deletes itself when its window is destroyed
  m_pMainWnd = frame;
  if (!frame->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr)) {
    m_pMainWnd = nullptr;  // a frame that failed has deleted itself
    return FALSE;
  }
  return TRUE;
}

// The crash handler goes in before the singletons, so their construction is covered too.
// ParseCommandLine must follow CreateSingletons, since it writes into the character and channel
// objects, and its result is not used here.
BOOL COrvantaApp::InitApp() {
  INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), 0xFF};
  InitCommonControlsEx(&icc);
  // The crash filter of every thread: the report goes into this log, the dialog is Orvanta's.
  InstallOrvantaCrashHandler([] {
    // Looked up when the report is made, not now: InitWindows fills in the start date only at its
    // end. Without a context the text is empty.
    const CProgramContext* context = CProgramContext::GetInstance();
    return std::string(context ? context->m_szStartDate : "");
  });
  CreateSingletons(m_singletons);
  CWinApp::InitInstance();
  if (!StartOle()) {
    WriteLog("[COrvantaApp::InitApp] OLE 初始化失败\n");
    ShowStartupFailure(u"OLE 初始化失败。  请确保 OLE 库是正确的版本。");
    PostQuitMessage(0);
    return FALSE;
  }
  AfxEnableControlContainer();
  EnableTaskbarInteraction(FALSE);
  SetRegistryKey(u"Orvanta");
  ParseCommandLine();
  if (!CreateMainFrame()) {
    WriteLog("[COrvantaApp::InitApp] 主框架窗口创建失败\n");
    PostQuitMessage(0);
    return FALSE;
  }
  // The answer of the word list's check comes back through the main frame.
  if (CSensitiveWordFilter* filter = GetSensitiveWordFilter()) filter->CheckUpdate();
  return TRUE;
}

// Splits the command line at spaces. A value is glued to its option, so each offset below is the
// option's length: "-channelid4294967296" is read from character 10 on and gives 4294967296.
// Unknown tokens are ignored, and a repeated option overwrites the earlier value.
BOOL COrvantaApp::ParseCommandLine() {
  std::string line = GetCommandLineA();
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back('\0');
  std::vector<const char*> tokens;
  char* context = nullptr;
  for (char* token = strtok_r(buffer.data(), " ", &context); token; token = strtok_r(nullptr, " ", &context))
    tokens.push_back(token);
  // The program's own name is a token too, so a single token means there are no options, and the
  // host check below is skipped with them.
  if (tokens.size() <= 1) return FALSE;

  CMainCharacter* me = CMainCharacter::GetInstance();
  CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  auto starts = [](const char* token, const char* option) {
    return strncmp(token, option, strlen(option)) == 0;
  };
  for (const char* token : tokens) {
    if (starts(token, "-hCopydata")) {
      m_context.SetHostWindow(U32ToHandle(static_cast<uint32_t>(platform::Atoi32(token + 10))));
    } else if (starts(token, "-log")) {
      AllocConsole();
    } else if (starts(token, "-userid")) {
      if (me) me->m_dwUserId = static_cast<uint32_t>(platform::Atoi32(token + 7));
    } else if (starts(token, "-bGuest")) {
      if (me) me->m_bGuest = platform::Atoi32(token + 7) != 0 ? 1 : 0;
    } else if (starts(token, kTokenOption)) {
      // A zero, which is also what text without digits yields, leaves the stored token as it was.
      const uint32_t tokenValue = platform::Strtoul32(token + 8, nullptr, 10);
      if (me && tokenValue != 0) me->m_dwToken = tokenValue;
    } else if (starts(token, "-channelid")) {
      // An unsigned 64-bit number, as the server numbers channels: ids of 2^31 and above stay whole.
      if (channel) channel->m_nChannelId = ReadChannelId(token + 10);
    } else if (starts(token, "-bInVisible")) {
      if (channel) channel->m_bInVisible = platform::Atoi32(token + 11);
    }
  }
  // The tokens point into `buffer`, so the wipe has to wait until the loop is done. explicit_bzero
  // is used because a plain memset of memory that is not read again may be optimized away.
  explicit_bzero(buffer.data(), buffer.size());
  explicit_bzero(line.data(), line.size());
  ScrubToken();
  const HWND host = m_context.HostWindow();
  // Posting the quit message does not stop this function or its caller; the message waits in the
  // queue while start-up goes on.
  if (!host || !IsWindow(host)) {
    WriteLog("[COrvantaApp::ParseCommandLine] 主程序窗口%u不存在，退出\n", HandleToU32(host));
    PostQuitMessage(0);
  }
  return TRUE;
}

// Masks in place and keeps the length, so "-mytoken123" becomes "-mytoken***". Without
// SetArgumentMemory m_argv is null and nothing happens.
void COrvantaApp::ScrubToken() {
  bool scrubbed = false;
  for (int i = 0; m_argv && i < m_argc; ++i) {
    char* arg = m_argv[i];
    if (!arg || strncmp(arg, kTokenOption, strlen(kTokenOption)) != 0) continue;
    for (char* c = arg + strlen(kTokenOption); *c; ++c) *c = '*';
    scrubbed = true;
  }
  // The platform's copy of the command line is built anew from the overwritten arguments.
  if (scrubbed) platform::SetProcessArguments(m_argc, m_argv);
}

// Walks the installed fonts until the callback returns 0. A hit sets both the global flag and the
// context's copy; without one neither is touched.
void COrvantaApp::ProbeFonts() {
  HDC screen = GetDC(nullptr);
  LOGFONTW all{};
  EnumFontFamiliesExW(
      screen, &all,
      [](const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM) -> int {
        if (type & RASTER_FONTTYPE) return 1;
        if ((type & TRUETYPE_FONTTYPE) && platform::WideCompare(font->lfFaceName, u"微软雅黑") == 0) {
          g_bHasYaHeiFont = true;
          if (CProgramContext* context = CProgramContext::GetInstance()) context->m_bHasYaHeiFont = true;
          return 0;
        }
        return 1;
      },
      0, 0);
  ReleaseDC(nullptr, screen);
}

void COrvantaApp::OpenTextSystem() {
  HDC screen = GetDC(nullptr);
  HFONT face = CreateFontW(12, 0, 0, 0, 400, 0, 0, 0, 1 /* default character set */, 0, 0, 0,
                           0x20 /* Swiss */, u"宋体");
  // The old font is selected back before `face` is deleted, because GDI does not delete a font
  // properly while a device context still holds it.
  HGDIOBJ previous = SelectObject(screen, face);
  SIZE size{};
  // The measured size is not used; the call matters for the font loading it causes. 11 is the
  // text's length: 4 Chinese characters and the 7 letters of the name.
  GetTextExtentPoint32W(screen, u"欢迎来到Orvanta", 11, &size);
  SelectObject(screen, previous);
  DeleteObject(face);
  ReleaseDC(nullptr, screen);
}

// The factory is made first because the skin opening receives it as a raw pointer;
// m_pControlFactory keeps ownership until ExitInstance.
BOOL COrvantaApp::OpenSkin() {
  m_pControlFactory = std::make_unique<CSKLControlFactoryCom>();
  const SkinOpening how{u"skin\\Orvanta.skl",
                        u"skin\\Orvanta.skn",
                        "Orvanta.skl文件版本号:%s\n",
                        "Orvanta.skl文件版本号:%s\n",
                        &WriteLog,
                        [](const CString& text) { ShowStartupFailure(text); }};
  if (!OpenProgramSkin(how, m_pControlFactory.get(), &m_context.m_pSkin)) {
    PostQuitMessage(0);
    return FALSE;
  }
  // Success with a null skin is a valid outcome: the program then runs unskinned, and the skin
  // context gets the null as well.
  if (!m_context.m_pSkin) WriteLog("[COrvantaApp::OpenSkin] 没有皮肤库，不加载皮肤\n");
  GetSkinContext().skin = m_context.m_pSkin;
  return TRUE;
}

// Stops at the first missing required DLL. Handles loaded before it stay in the context for
// FreeResourceDlls, and a missing optional DLL just leaves a null in its slot.
BOOL COrvantaApp::LoadResourceDlls() {
  const CString dir = GetExeDir();
  for (int i = 0; i < kResourceDllCount; ++i) {
    m_context.m_hResourceDlls[i] = LoadLibraryW(dir + kResourceDlls[i].file);
    if (!m_context.m_hResourceDlls[i] && kResourceDlls[i].required) {
      WriteLog("[COrvantaApp::LoadResourceDlls] %s\n", kResourceDlls[i].failure);
      ShowStartupFailure(kResourceDlls[i].failure);
      return FALSE;
    }
  }
  return TRUE;
}

void COrvantaApp::FreeResourceDlls() {
  // Taken by reference so that the null lands in the context's array, which makes a second call
  // harmless.
  for (HMODULE& module : m_context.m_hResourceDlls) {
    if (module) FreeLibrary(module);
    module = nullptr;
  }
}

BOOL COrvantaApp::RegisterSkinWndClass() {
  return RegisterProgramWndClass(u"OrvantaWnd", m_hInstance, m_hIconLarge, &WriteLog) ? TRUE : FALSE;
}

// Icons and font go into the skin context before the window class is registered, which uses the
// large icon, and all of it precedes the room window.
BOOL COrvantaApp::InitWindows() {
  if (!LoadResourceDlls()) {
    PostQuitMessage(0);
    return FALSE;
  }
  m_hIconLarge = LoadIconW(m_hInstance, MAKEINTRESOURCEW(128));
  m_hIconSmall = LoadIconW(m_hInstance, MAKEINTRESOURCEW(128));
  SetThreadLocale(0x804);
  // Releases the font of an earlier call before the handle is overwritten.
  if (m_hAppFont) DeleteObject(m_hAppFont);
  m_hAppFont = CreateFontW(12, 0, 0, 0, 400, 0, 0, 0, 1 /* default character set */, 0, 0, 0,
                           0x20 /* Swiss */, u"宋体");
  SkinContext& skins = GetSkinContext();
  skins.bigIcon = m_hIconLarge;
  skins.smallIcon = m_hIconSmall;
  skins.appFont = m_hAppFont;
  if (!RegisterSkinWndClass()) {
    ShowStartupFailure(u"窗口初始化失败，请联系客服人员。");
    PostQuitMessage(0);
    return FALSE;
  }
  if (!StartWinsock()) {
    WriteLog("[COrvantaApp::InitWindows] WinSock 启动失败\n");
    PostQuitMessage(0);
    return FALSE;
  }
  // Set only after a successful start, so that ExitInstance pairs its cleanup with it.
  m_bWinsockStarted = true;
  WriteLog("[COrvantaApp::InitWindows] 创建房间窗口\n");
  CreateVideoRoomMainWnd();  // registers with the host once the room is up
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  // Local month, day and two-digit year in brackets: 10 characters and the terminator. The crash
  // report reads this text.
  strftime(m_context.m_szStartDate, sizeof m_context.m_szStartDate, "[%m/%d/%y]", &local);
  return TRUE;
}

BOOL COrvantaApp::OnIdle(LONG count) {
  CClientNetService* net = CClientNetService::GetInstance();
  // A lost connection is acted on here, with nothing posted and no handler's modal loop running:
  // what it received first (a kick among it ends the program before any reconnect), then a
  // reconnect, or the end of the program once the budget is spent.
  if (net && net->ActOnLoss() == LinkState::kGivenUp) {
    WriteLog("********************后台断线重连次数太多，断开网络连接*********************\n");
    // Without a live room window the message is left out, but the program still quits.
    if (CWnd* room = LiveRoomWindow())
      ShowSysMsgBox(u"对不起，断线重连失败，即将退出频道", room, 0, 4, kCaption);
    PostQuitMessage(0);
  }
  return CWinApp::OnIdle(count);
}

// The order matters: the leave request needs the network service, the user and the channel, so it
// goes out before the singletons are destroyed. The DLLs, OLE, the control factory and Winsock
// follow once those objects are gone.
int COrvantaApp::ExitInstance() {
  WriteLog("[COrvantaApp::ExitInstance] 退出\n");
  if (CClientNetService::GetInstance()) {
    const CMainCharacter* me = CMainCharacter::GetInstance();
    const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
    SendRequestLeaveKChannel(me ? me->m_dwUserId : 0, channel ? channel->m_nChannelId : 0);
  }
  // Sends 0 when the host itself asked for the quit and 1 when the program ends for another
  // reason.
  SendHostCode(kCodeLeaving, m_context.m_bHostAskedQuit ? 0 : 1);
  DestroySingletons(m_singletons);
  FreeResourceDlls();
  AfxOleTerm(FALSE);
  m_pControlFactory.reset();
  if (m_bWinsockStarted) CleanupWinsock();
  m_bWinsockStarted = false;
  return CWinApp::ExitInstance();
}
