#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/module.h"
#include "platform/win/win32.h"

extern char** environ;

namespace {

// A win_peer process and its window.
class Peer {
 public:
  explicit Peer(std::vector<std::string> args = {}) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string path = platform::ProgramDir() + "win_peer";
    args.insert(args.begin(), path);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char line[32] = {0};
    size_t n = 0;
    while (n < sizeof line - 1 && read(fds[0], line + n, 1) == 1 && line[n] != '\n') ++n;
    close(fds[0]);
    hwnd_ = U32ToHandle(static_cast<uint32_t>(strtoul(line, nullptr, 10)));
  }
  ~Peer() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  void Kill() {
    kill(pid_, SIGKILL);
    Wait();
  }
  HWND hwnd() const { return hwnd_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  HWND hwnd_ = nullptr;
};

LRESULT SendCopyData(HWND to, ULONG_PTR tag, std::vector<uint8_t> bytes, UINT timeoutMs, BOOL* ok) {
  COPYDATASTRUCT cds{tag, static_cast<DWORD>(bytes.size()), bytes.data()};
  DWORD_PTR result = 0;
  *ok = SendMessageTimeoutW(to, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, timeoutMs, &result) != 0;
  return static_cast<LRESULT>(result);
}

LRESULT Sum(const std::vector<uint8_t>& bytes) {
  LRESULT s = 0;
  for (uint8_t b : bytes) s += b;
  return s;
}

TEST(RemoteWindows, AnotherProcessesWindowIsVisibleWithItsGeometryAndOwner) {
  Peer peer;
  ASSERT_NE(peer.hwnd(), nullptr);
  EXPECT_TRUE(IsWindow(peer.hwnd()));
  RECT r{};
  ASSERT_TRUE(GetWindowRect(peer.hwnd(), &r));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 310);
  EXPECT_EQ(r.bottom, 220);
  DWORD pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(peer.hwnd(), &pid), 0u);
  EXPECT_EQ(pid, static_cast<DWORD>(peer.pid()));

  EXPECT_TRUE(SetWindowPos(peer.hwnd(), nullptr, 50, 60, 100, 80, SWP_NOZORDER));
  ASSERT_TRUE(GetWindowRect(peer.hwnd(), &r));
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.bottom, 140);
  EXPECT_FALSE(ShowWindow(peer.hwnd(), SW_SHOWNA));  // was hidden
  EXPECT_TRUE(IsWindowVisible(peer.hwnd()));
}

TEST(RemoteWindows, CopyDataReachesThePeerAndItsAnswerComesBack) {
  Peer peer;
  std::vector<uint8_t> record(1024);
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 7);
  BOOL ok = FALSE;
  EXPECT_EQ(SendCopyData(peer.hwnd(), 700, record, 5000, &ok), Sum(record) + 700 * 1000000);
  EXPECT_TRUE(ok);
  // Records of any size, the empty one included.
  EXPECT_EQ(SendCopyData(peer.hwnd(), 3, {}, 5000, &ok), 3 * 1000000);
  EXPECT_TRUE(ok);
  // The receiver sees who sent it.
  EXPECT_EQ(SendMessageW(peer.hwnd(), WM_USER + 2, 0, 0), static_cast<LRESULT>(getpid()));
}

TEST(RemoteWindows, SendTimeoutIsHonouredAndALateAnswerIsNotMistakenForTheNext) {
  Peer peer({"--delay", "400"});
  BOOL ok = TRUE;
  SetLastError(0);
  const auto start = std::chrono::steady_clock::now();
  SendCopyData(peer.hwnd(), 1, {1, 2, 3}, 100, &ok);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(ok);
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  EXPECT_LT(waited, std::chrono::milliseconds(390));
  // The next exchange gets its own answer, not the late one of the first.
  EXPECT_EQ(SendCopyData(peer.hwnd(), 2, {10, 20}, 5000, &ok), 30 + 2 * 1000000);
  EXPECT_TRUE(ok);
}

TEST(RemoteWindows, MessagesSentBackAreServedWhileWaiting) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (msg == WM_USER + 1) return 7;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  };
  wc.lpszClassName = u"AnswersSeven";
  RegisterClassExW(&wc);
  HWND mine = CreateWindowExW(0, u"AnswersSeven", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  Peer peer({"--reply-to"});
  uint32_t handle = HandleToU32(mine);
  std::vector<uint8_t> record(4);
  memcpy(record.data(), &handle, 4);
  BOOL ok = FALSE;
  EXPECT_EQ(SendCopyData(peer.hwnd(), 0, record, 5000, &ok), Sum(record) + 7);
  EXPECT_TRUE(ok);
  DestroyWindow(mine);
}

TEST(RemoteWindows, APeerThatClosesOrDiesLeavesNoWindowBehind) {
  {
    Peer peer;
    HWND h = peer.hwnd();
    ASSERT_TRUE(PostMessageW(h, WM_CLOSE, 0, 0));
    const int status = peer.Wait();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(IsWindow(h));
  }
  {
    Peer peer;
    HWND h = peer.hwnd();
    EXPECT_TRUE(IsWindow(h));
    peer.Kill();
    EXPECT_FALSE(IsWindow(h));
    BOOL ok = TRUE;
    SendCopyData(h, 700, {1}, 1000, &ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(PostMessageW(h, WM_USER, 0, 0));
  }
}

}  // namespace
