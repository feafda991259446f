/*
 * Runs the application's start-up and exit against a fake host window, with one chosen step made
 * to fail where a test asks for it. The fixture writes four resource packs into the program's
 * folder and sets a command line carrying the host's window handle, so InitInstance finds what it
 * needs. Each test calls InitInstance and then Exit, because the host's last record and the
 * cleared singletons can be judged only after the exit sequence. Results are read from the log's
 * step markers, the thread's message queue and the records the fake host collected.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "testing/app_fixture.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/OrvantaApp.h"
#include "orvanta/app/core/VideoChannelInfo.h"

namespace {

using orvanta_test::DrainMessages;
using orvanta_test::FakeHost;
using orvanta_test::LogTail;
using orvanta_test::Utf8;

// Most values pick an override in FailingApp. PackAlpha and PackGamma have none: the test deletes
// that pack's file, so the real loading code meets the failure.
enum class FailAt { Nothing, Ole, MainFrame, Skin, PackAlpha, PackGamma, WindowClass, Winsock };

// The application with one start-up step made to fail.
class FailingApp : public COrvantaApp {
 public:
  explicit FailingApp(FailAt at) : at_(at) {}

 protected:
  BOOL StartOle() override { return at_ == FailAt::Ole ? FALSE : COrvantaApp::StartOle(); }
  BOOL CreateMainFrame() override { return at_ == FailAt::MainFrame ? FALSE : COrvantaApp::CreateMainFrame(); }
  BOOL OpenSkin() override {
    if (at_ != FailAt::Skin) return COrvantaApp::OpenSkin();
    // The failing-step test expects a pending WM_QUIT after every case. The other overrides only
    // return FALSE and leave the posting to the start-up code, while this one posts it within the
    // step itself.
    PostQuitMessage(0);
    return FALSE;
  }
  BOOL RegisterSkinWndClass() override {
    return at_ == FailAt::WindowClass ? FALSE : COrvantaApp::RegisterSkinWndClass();
  }
  BOOL StartWinsock() override { return at_ == FailAt::Winsock ? FALSE : COrvantaApp::StartWinsock(); }

 private:
  FailAt at_;
};

// The order matters to the checks on m_hResourceDlls: with packgamma.dll gone, slot 1 must be
// filled and slot 3 empty.
const char* const kPacks[] = {"packalpha.dll", "packbeta.dll", "packgamma.dll", "packdelta.dll"};

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = platform::NativePath(GetExeDir().str());
    for (const char* pack : kPacks) ASSERT_TRUE(platform::WriteResourcePack(dir_ + pack, {}));
    // Must be set before InitInstance. The handle is written as a decimal number straight after
    // -hCopydata, and the 7 after -userid is the value the first test expects in m_dwUserId.
    orvanta_test::SetCommandLine({"Orvanta", "-hCopydata" + std::to_string(HandleToU32(host_.hwnd())), "-userid7"});
    // A WM_QUIT left over from an earlier test would satisfy the PeekMessageW checks, so the queue
    // is emptied first.
    DrainMessages();
  }
  void TearDown() override {
    for (const char* pack : kPacks) unlink((dir_ + pack).c_str());
    DrainMessages();
  }
  // Runs the exit sequence as the entry point does and reports whether the program is quitting.
  bool Exit(COrvantaApp& app) {
    app.ExitInstance();
    // The pointer is null when start-up failed before the main frame was made.
    if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
    return DrainMessages();
  }
  // Builds the ten bytes the host should get last, with `value` in bytes 6 to 9 in the machine's
  // byte order. On a little-endian machine LeavingRecord(1) is 1 0 5 0 0 0 1 0 0 0.
  std::vector<uint8_t> LeavingRecord(uint32_t value) {
    std::vector<uint8_t> r{1, 0, 5, 0, 0, 0, 0, 0, 0, 0};
    memcpy(r.data() + 6, &value, 4);
    return r;
  }

  FakeHost host_;
  std::string dir_;
};

TEST_F(Startup, RunsItsStepsInOrderAndLeavesTellingTheHost) {
  LogTail log;
  FailingApp app(FailAt::Nothing);
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(app.m_context.HostWindow(), host_.hwnd());
  ASSERT_NE(CMainCharacter::GetInstance(), nullptr);
  EXPECT_EQ(CMainCharacter::GetInstance()->m_dwUserId, 7u);
  ASSERT_NE(app.m_pMainWnd, nullptr);
  EXPECT_TRUE(IsWindow(app.m_pMainWnd->m_hWnd));
  // Start-up creates the main window but leaves it hidden.
  EXPECT_FALSE(IsWindowVisible(app.m_pMainWnd->m_hWnd));
  for (HMODULE pack : {app.m_context.m_hResourceDlls[0], app.m_context.m_hResourceDlls[3]}) EXPECT_NE(pack, nullptr);
  EXPECT_EQ(app.m_context.m_hResourceDlls[4], nullptr);  // optional packs may be missing

  const std::string text = log.Text();
  // Each search begins where the previous marker was found, so a marker logged too early counts as
  // missing. After a miss the position stays put and the later markers are still checked.
  size_t at = 0;
  for (const char* step : {"启动：InitApp", "启动：字体检测", "启动：OpenSkin", "启动：InitWindows", "创建房间窗口",
                           "启动完成"}) {
    size_t next = text.find(Utf8(step), at);
    EXPECT_NE(next, std::string::npos) << Utf8(step);
    at = next == std::string::npos ? at : next;
  }

  Exit(app);
  for (auto* p : {static_cast<void*>(CMainCharacter::GetInstance()), static_cast<void*>(CTimeCounter::GetInstance()),
                  static_cast<void*>(CVideoChannelInfo::GetInstance()),
                  static_cast<void*>(CClientNetService::GetInstance())})
    EXPECT_EQ(p, nullptr);
  for (HMODULE pack : app.m_context.m_hResourceDlls) EXPECT_EQ(pack, nullptr);
  // Calling back() on an empty vector is undefined, so the test must stop here if nothing arrived.
  ASSERT_FALSE(host_.records.empty());
  EXPECT_EQ(host_.records.back(), LeavingRecord(1));
}

TEST_F(Startup, TheHostsQuitRequestMakesTheLastRecordCarryZero) {
  FailingApp app(FailAt::Nothing);
  ASSERT_TRUE(app.InitInstance());
  // Set by hand after a normal start-up, so the flag is the only difference from the first test
  // and accounts for the final 0 instead of 1.
  app.m_context.m_bHostAskedQuit = true;
  Exit(app);
  ASSERT_FALSE(host_.records.empty());
  EXPECT_EQ(host_.records.back(), LeavingRecord(0));
}

TEST_F(Startup, AFailingStepEndsStartupThereAndExitCleansUpWhatExists) {
  struct Case {
    FailAt at;
    const char* lastStep;        // the last step marker that appears
    const char* firstMissing;    // the next one, which must not
    const char* message;         // what the user is told, if anything
    bool hostKnown;              // the command line was read, so the host hears the leaving
  };
  // Several rows share the same pair of markers, so the message is what tells a pack failure from
  // a window class failure. A null message means that nothing is checked about it.
  const Case cases[] = {
      {FailAt::Ole, "启动：InitApp", "启动：字体检测", "OLE 初始化失败。  请确保 OLE 库是正确的版本。", false},
      {FailAt::MainFrame, "启动：InitApp", "启动：字体检测", nullptr, true},
      {FailAt::Skin, "启动：OpenSkin", "启动：InitWindows", nullptr, true},
      {FailAt::PackAlpha, "启动：InitWindows", "创建房间窗口", "packalpha.dll加载失败。", true},
      {FailAt::PackGamma, "启动：InitWindows", "创建房间窗口", "packgamma.dll加载失败。", true},
      {FailAt::WindowClass, "启动：InitWindows", "创建房间窗口", "窗口初始化失败，请联系客服人员。", true},
      {FailAt::Winsock, "启动：InitWindows", "创建房间窗口", nullptr, true},
  };
  for (const auto& c : cases) {
    // Shows the failing row as the enum's number, for instance 1 for Ole and 7 for Winsock.
    SCOPED_TRACE(static_cast<int>(c.at));
    if (c.at == FailAt::PackAlpha) unlink((dir_ + "packalpha.dll").c_str());
    if (c.at == FailAt::PackGamma) unlink((dir_ + "packgamma.dll").c_str());
    LogTail log;
    // The fake host lives through all the cases, so records of the previous one must go or they
    // would pass for this one's.
    host_.records.clear();
    {
      FailingApp app(c.at);
      EXPECT_FALSE(app.InitInstance());
      MSG msg;
      // PM_NOREMOVE leaves the message queued, and Exit drains it before the next case starts.
      EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "no quit message posted";
      if (c.at == FailAt::PackGamma) {
        EXPECT_NE(app.m_context.m_hResourceDlls[1], nullptr);
        EXPECT_EQ(app.m_context.m_hResourceDlls[3], nullptr);  // later packs are not tried
      }
      Exit(app);
      EXPECT_EQ(CMainCharacter::GetInstance(), nullptr);
      EXPECT_EQ(CClientNetService::GetInstance(), nullptr);
      for (HMODULE pack : app.m_context.m_hResourceDlls) EXPECT_EQ(pack, nullptr);
    }
    EXPECT_TRUE(log.Contains(Utf8(c.lastStep)));
    EXPECT_FALSE(log.Contains(Utf8(c.firstMissing)));
    if (c.message) {
      EXPECT_TRUE(log.Contains(Utf8(c.message)));
    }
    if (c.hostKnown) {
      ASSERT_FALSE(host_.records.empty());
      EXPECT_EQ(host_.records.back(), LeavingRecord(1));
    } else {
      EXPECT_TRUE(host_.records.empty());
    }
    // Puts back whatever this case deleted, so the next one starts with all four packs.
    for (const char* pack : kPacks) platform::WriteResourcePack(dir_ + pack, {});
  }
}

TEST_F(Startup, WithoutAHostWindowStartupGoesOnButTheProgramQuitsAndSendsNothing) {
  // SetUp has already put this window's handle on the command line, so start-up is given a handle
  // whose window is gone.
  host_.Close();
  LogTail log;
  FailingApp app(FailAt::Nothing);
  EXPECT_TRUE(app.InitInstance());
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  Exit(app);
  EXPECT_TRUE(host_.records.empty());
  EXPECT_TRUE(log.Contains(Utf8("检测到Pemba主进程不存在，退出Orvanta")));
}

}  // namespace
