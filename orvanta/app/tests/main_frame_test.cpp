#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app_fixture.h"
#include "orvanta/app/AppMessages.h"
#include "orvanta/app/MainFrm.h"
#include "orvanta/app/OrvantaApp.h"
#include "platform/win/module.h"

extern char** environ;

namespace {

using orvanta_test::DrainMessages;
using orvanta_test::FakeHost;
using orvanta_test::LogTail;
using orvanta_test::Utf8;

class MainFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.m_hHostWnd = host_.hwnd();
    frame_ = new CMainFrame;  // deletes itself with its window
    ASSERT_TRUE(frame_->LoadFrame(128));
    DrainMessages();
  }
  void TearDown() override {
    if (IsWindow(frameWnd())) frame_->DestroyWindow();
    DrainMessages();
  }
  HWND frameWnd() const { return frame_ ? frame_->m_hWnd : nullptr; }
  BOOL Send(ULONG_PTR tag, std::vector<uint8_t> bytes) {
    COPYDATASTRUCT cds{tag, static_cast<DWORD>(bytes.size()), bytes.empty() ? nullptr : bytes.data()};
    return static_cast<BOOL>(SendMessageW(frameWnd(), WM_COPYDATA, reinterpret_cast<WPARAM>(host_.hwnd()),
                                          reinterpret_cast<LPARAM>(&cds)));
  }

  COrvantaApp app_;
  FakeHost host_;
  CMainFrame* frame_ = nullptr;
};

TEST_F(MainFrame, HostRecordsAreCopiedPostedAndRoutedLater) {
  LogTail log;
  EXPECT_TRUE(Send(700, {3, 0, 1, 2}));
  // Nothing runs inside the host's send: the record waits for the message loop.
  EXPECT_FALSE(log.Contains(Utf8("收到主程序记录")));
  DrainMessages();
  EXPECT_TRUE(log.Contains(Utf8("收到主程序记录，类型3，长度4")));
}

TEST_F(MainFrame, OtherTagsAndEmptyRecordsAreDropped) {
  LogTail log;
  EXPECT_TRUE(Send(701, {3, 0}));
  EXPECT_TRUE(Send(700, {}));
  DrainMessages();
  EXPECT_FALSE(log.Contains(Utf8("收到主程序记录")));
}

TEST_F(MainFrame, RecordsFromAProcessOtherThanTheHostsAreRefused) {
  // The host window now belongs to another process, so this process may not speak for it.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  std::string peerPath = platform::ProgramDir() + "win_peer";
  char* argv[] = {peerPath.data(), nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, peerPath.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  char line[32] = {0};
  for (size_t n = 0; n < sizeof line - 1 && read(fds[0], line + n, 1) == 1 && line[n] != '\n'; ++n) {
  }
  close(fds[0]);
  app_.m_hHostWnd = U32ToHandle(static_cast<uint32_t>(strtoul(line, nullptr, 10)));

  LogTail log;
  EXPECT_FALSE(Send(700, {3, 0, 1, 2}));
  DrainMessages();
  EXPECT_FALSE(log.Contains(Utf8("收到主程序记录")));
  EXPECT_TRUE(log.Contains(Utf8("丢弃非主程序进程")));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

TEST_F(MainFrame, TheHostWatchQuitsOnceTheHostWindowIsGone) {
  platform::AdvanceClockForTesting(1000);
  EXPECT_FALSE(DrainMessages());
  host_.Close();
  platform::AdvanceClockForTesting(1000);
  EXPECT_TRUE(DrainMessages());
}

TEST_F(MainFrame, NetworkNoticeWithANonZeroWParamDoesNothingAndHeartbeatFailureLogs) {
  EXPECT_EQ(SendMessageW(frameWnd(), WM_NET_DATA_QUEUED, 1, 0), 0);
  LogTail log;
  PostMessageW(frameWnd(), WM_TIMER, IDT_HEARTBEAT, 0);
  DrainMessages();
  EXPECT_TRUE(log.Contains("video netservice send client heart msg failed\n"));
}

}  // namespace
