#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/handle_space.h"
#include "platform/win/module.h"
#include "platform/win/win32.h"
#include "testing/child_process.h"
#include "testing/pump_until.h"

namespace {

// A win_peer process and its window.
class Peer {
 public:
  explicit Peer(std::vector<std::string> args = {}) : process_(WithProgram(std::move(args))) {
    hwnd_ = U32ToHandle(static_cast<uint32_t>(strtoul(ReadLine().c_str(), nullptr, 10)));
  }
  // The next line the peer printed, without its end ("" once it is gone).
  std::string ReadLine() {
    std::string line;
    process_.ReadLine(&line);
    return line;
  }
  int Wait() { return process_.Wait(); }
  void Kill() { process_.Kill(); }
  HWND hwnd() const { return hwnd_; }
  pid_t pid() const { return process_.pid(); }

 private:
  static std::vector<std::string> WithProgram(std::vector<std::string> args) {
    args.insert(args.begin(), platform::ProgramDir() + "win_peer");
    return args;
  }

  test_child::ChildProcess process_;
  HWND hwnd_ = nullptr;
};

// What this process writes to stderr (the endpoint's log) while it lives.
class StderrCapture {
 public:
  StderrCapture() {
    fflush(stderr);
    saved_ = dup(2);
    file_ = tmpfile();
    dup2(fileno(file_), 2);
  }
  ~StderrCapture() { Stop(); }
  std::string Stop() {
    if (saved_ >= 0) {
      fflush(stderr);
      dup2(saved_, 2);
      close(saved_);
      saved_ = -1;
      rewind(file_);
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, file_)) > 0) text_.append(buf, n);
      fclose(file_);
    }
    return text_;
  }

 private:
  int saved_ = -1;
  FILE* file_ = nullptr;
  std::string text_;
};

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

LRESULT SendCopyData(HWND to, ULONG_PTR tag, std::vector<uint8_t> bytes, UINT timeoutMs, BOOL* ok) {
  COPYDATASTRUCT cds{tag, static_cast<DWORD>(bytes.size()), bytes.data()};
  DWORD_PTR result = 0;
  *ok = SendMessageTimeoutW(to, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, timeoutMs,
                            &result) != 0;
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
  EXPECT_EQ(SendCopyData(peer.hwnd(), 99, {}, 5000, &ok), static_cast<LRESULT>(getpid()));
}

// The peer would answer after a minute: the sender gives up at its time-out, long before.
TEST(RemoteWindows, SendTimeoutIsHonoured) {
  Peer peer({"--delay", "60000"});
  BOOL ok = TRUE;
  SetLastError(0);
  const auto start = std::chrono::steady_clock::now();
  SendCopyData(peer.hwnd(), 1, {1, 2, 3}, 100, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

// An exchange that gave up gets its answer late, while the next one waits: the next one still
// gets its own. The peer holds each answer 200 times as long as the first exchange waits, so even a
// test stalled on a busy machine sees that one give up.
TEST(RemoteWindows, ALateAnswerIsNotMistakenForTheNext) {
  Peer peer({"--delay", "2000"});
  BOOL ok = TRUE;
  SetLastError(0);
  SendCopyData(peer.hwnd(), 1, {1, 2, 3}, 10, &ok);
  ASSERT_FALSE(ok) << "the first exchange had to give up for the case to arise";
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  EXPECT_EQ(SendCopyData(peer.hwnd(), 2, {10, 20}, 30000, &ok), 30 + 2 * 1000000);
  EXPECT_TRUE(ok);
}

TEST(RemoteWindows, MessagesSentBackAreServedWhileWaiting) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (msg == WM_COPYDATA) return static_cast<LRESULT>(reinterpret_cast<COPYDATASTRUCT*>(lParam)->dwData);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  };
  wc.lpszClassName = u"AnswersSeven";
  RegisterClassExW(&wc);
  HWND mine =
      CreateWindowExW(0, u"AnswersSeven", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  Peer peer({"--reply-to"});
  uint32_t handle = HandleToU32(mine);
  std::vector<uint8_t> record(4);
  memcpy(record.data(), &handle, 4);
  BOOL ok = FALSE;
  EXPECT_EQ(SendCopyData(peer.hwnd(), 0, record, 5000, &ok), Sum(record) + 7);
  EXPECT_TRUE(ok);
  DestroyWindow(mine);
}

TEST(RemoteWindows, QueriesAndPostsToAnotherProcessServeNothingWhileWaiting) {
  static std::atomic<int> served{0};
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (msg == WM_USER + 1) return ++served;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  };
  wc.lpszClassName = u"CountsSends";
  RegisterClassExW(&wc);
  HWND mine =
      CreateWindowExW(0, u"CountsSends", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  Peer peer;
  std::atomic<bool> sending{false};
  std::thread sender([&] {
    sending = true;
    SendMessageW(mine, WM_USER + 1, 0, 0);  // waits until this thread serves it
  });
  while (!sending) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the send is queued by now
  EXPECT_TRUE(IsWindow(peer.hwnd()));
  EXPECT_FALSE(IsWindowVisible(peer.hwnd()));
  EXPECT_TRUE(PostMessageW(peer.hwnd(), WM_CLOSE, 0, 0));
  EXPECT_EQ(served, 0);
  EXPECT_TRUE(test_child::PumpUntil([&] { return served != 0; }, std::chrono::seconds(10),
                                    [] {
                                      MSG m;
                                      PeekMessageW(&m, nullptr, 0, 0,
                                                   PM_REMOVE);  // serves the waiting send before it looks
                                    }));
  sender.join();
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
    EXPECT_FALSE(PostMessageW(h, WM_CLOSE, 0, 0));
  }
}

// IsWindow is answered from the handle table and the owner's life, not by the owner: a stopped
// owner (a debugger, swapping) keeps its window, and a send to it times out without taking it away.
TEST(RemoteWindows, AStoppedOwnerKeepsItsWindow) {
  Peer peer;
  HWND h = peer.hwnd();
  ASSERT_EQ(kill(peer.pid(), SIGSTOP), 0);
  EXPECT_TRUE(IsWindow(h));
  BOOL ok = TRUE;
  SendCopyData(h, 700, {1}, 300, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_TRUE(IsWindow(h));
  ASSERT_EQ(kill(peer.pid(), SIGCONT), 0);
  ASSERT_TRUE(PostMessageW(h, WM_CLOSE, 0, 0));
  EXPECT_TRUE(WIFEXITED(peer.Wait()));
  EXPECT_FALSE(IsWindow(h));
}

// The owner's start time stands beside its process id: a process that took over the id of an ended
// owner does not keep the owner's windows alive. A file missing or cut short is answered from the
// owner's life too, never by asking the owner, so a stopped owner still keeps its window.
TEST(RemoteWindows, TheHandleFileNamesTheOwnerByIdAndStartAndAStoppedOwnerSurvivesItsLoss) {
  Peer peer;
  HWND h = peer.hwnd();
  const std::string file = platform::win::HandleSpace::Instance().runtimeDir() + "/w" +
                           std::to_string(HandleToU32(h) >> platform::win::HandleSpace::kBlockBits);
  uint32_t head[2] = {};
  {
    const int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0) << file;
    ASSERT_EQ(pread(fd, head, sizeof head, 0), static_cast<ssize_t>(sizeof head));
    EXPECT_EQ(head[0], static_cast<uint32_t>(peer.pid()));
    EXPECT_NE(head[1], 0u);  // its start time
    // The same id with another start time: a later process with the owner's id.
    const uint32_t other = head[1] + 1;
    ASSERT_EQ(pwrite(fd, &other, 4, 4), 4);
    EXPECT_FALSE(IsWindow(h));
    const uint32_t unknown = 0;  // a writer that does not give its start time is taken at its id
    ASSERT_EQ(pwrite(fd, &unknown, 4, 4), 4);
    EXPECT_TRUE(IsWindow(h));
    ASSERT_EQ(pwrite(fd, &head[1], 4, 4), 4);
    close(fd);
  }
  ASSERT_EQ(kill(peer.pid(), SIGSTOP), 0);
  for (off_t size : {8, 3}) {
    ASSERT_EQ(truncate(file.c_str(), size), 0);
    EXPECT_TRUE(IsWindow(h)) << "a file cut to " << size << " bytes";
  }
  ASSERT_EQ(unlink(file.c_str()), 0);
  EXPECT_TRUE(IsWindow(h)) << "no file";
  ASSERT_EQ(kill(peer.pid(), SIGCONT), 0);
  peer.Kill();
  EXPECT_FALSE(IsWindow(h));
}

// Another process of the same user hands our window private messages with chosen values, a timer
// message with an address as its procedure and a text message with an address: none reaches the
// window, each is logged, and the record and the close that peers may send still pass.
TEST(RemoteWindows, MessagesNoPeerMaySendAreRefusedAndLogged) {
  static std::vector<UINT> seen;
  seen.clear();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    seen.push_back(msg);
    if (msg == WM_CLOSE) {
      PostQuitMessage(0);
      return 0;
    }
    if (msg == WM_COPYDATA) {
      auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      LRESULT sum = static_cast<LRESULT>(cds->dwData) * 100;
      for (DWORD i = 0; i < cds->cbData; ++i) sum += static_cast<const uint8_t*>(cds->lpData)[i];
      return sum;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  };
  wc.lpszClassName = u"Receiver";
  RegisterClassExW(&wc);
  HWND mine = CreateWindowExW(0, u"Receiver", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(mine, nullptr);
  seen.clear();

  StderrCapture log;
  Peer peer({"--hostile", std::to_string(HandleToU32(mine)), "--close"});
  SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(1); });
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  EXPECT_EQ(msg.wParam, 0u) << "the close never came";
  std::vector<std::string> results;
  for (int i = 0; i < 8; ++i) results.push_back(peer.ReadLine());
  const std::string text = log.Stop();

  EXPECT_EQ(results, (std::vector<std::string>{"post-user 0", "send-user 0", "post-timer 0", "send-timer 0",
                                               "post-app 0", "send-settext 0", "copydata 506", "close 1"}));
  EXPECT_EQ(seen, (std::vector<UINT>{WM_COPYDATA, WM_CLOSE}));
  EXPECT_EQ(Count(text, "window endpoint: refused message"), 6u) << text;
  EXPECT_NE(text.find("0x0113 (posted) from process " + std::to_string(peer.pid())), std::string::npos)
      << text;
  EXPECT_TRUE(IsWindow(mine));
  DestroyWindow(mine);
}

}  // namespace
