/*
 * Drives a real main frame window in the test's own process and checks how it treats WM_COPYDATA
 * records, its timers and the loss of the host window. Send delivers a record synchronously,
 * DrainMessages then runs what was posted, and the effect is read from the app context's quit flag
 * or the log. A test must therefore drain before it judges a record's outcome.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/app_fixture.h"
#include "testing/recording_room.h"
#include "orvanta/app/core/AppMessages.h"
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
    app_.m_context.SetHostWindow(host_.hwnd());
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
    // SendMessageW returns only after the frame has handled the record, so this stack struct and
    // the bytes need to live no longer than the call. An empty record goes out as size 0 with a
    // null pointer.
    COPYDATASTRUCT cds{tag, static_cast<DWORD>(bytes.size()), bytes.empty() ? nullptr : bytes.data()};
    return static_cast<BOOL>(SendMessageW(frameWnd(), WM_COPYDATA, reinterpret_cast<WPARAM>(host_.hwnd()),
                                          reinterpret_cast<LPARAM>(&cds)));
  }

  COrvantaApp app_;
  FakeHost host_;
  CMainFrame* frame_ = nullptr;
};

const std::vector<uint8_t> kQuitRequest{1, 0, 5, 0, 0, 0, 0, 0, 0, 0};

TEST_F(MainFrame, HostRecordsAreCopiedPostedAndRoutedLater) {
  EXPECT_TRUE(Send(700, kQuitRequest));
  // Nothing runs inside the host's send: the record waits for the message loop.
  EXPECT_FALSE(app_.m_context.m_bHostAskedQuit);
  DrainMessages();
  EXPECT_TRUE(app_.m_context.m_bHostAskedQuit);
}

TEST_F(MainFrame, OtherTagsAndEmptyRecordsAreDropped) {
  // TRUE comes back for dropped records too, so only the flag after the drain shows that nothing
  // was acted on.
  EXPECT_TRUE(Send(701, kQuitRequest));
  EXPECT_TRUE(Send(700, {}));
  DrainMessages();
  EXPECT_FALSE(app_.m_context.m_bHostAskedQuit);
}

TEST_F(MainFrame, RecordsFromAProcessOtherThanTheHostsAreRefused) {
  // The host window now belongs to another process, so this process may not speak for it.
  app_.m_context.SetHostWindow(orvanta_test::StartPeerWindow());

  LogTail log;
  EXPECT_FALSE(Send(700, kQuitRequest));
  DrainMessages();
  EXPECT_FALSE(app_.m_context.m_bHostAskedQuit);
  EXPECT_TRUE(log.Contains(Utf8("丢弃非主程序进程")));
  orvanta_test::StopPeerWindow();
}

TEST_F(MainFrame, TheHostWatchQuitsOnceTheHostWindowIsGone) {
  platform::AdvanceClockForTesting(1000);
  // With the host window still there, 1000 ms of the hand-moved clock ends nothing; the same step
  // after Close makes DrainMessages return true.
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
