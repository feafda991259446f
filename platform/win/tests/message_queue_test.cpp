#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/key_translations.h"
#include "platform/win/win32.h"
#include "platform/win/window.h"

namespace {

// A window class whose procedure appends what it sees to a per-test log and answers from a table.
struct Recorder {
  static inline thread_local std::vector<std::string>* log = nullptr;
  static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (log) {
      if (msg == WM_CREATE) log->push_back("create");
      if (msg == WM_DESTROY) log->push_back("destroy " + std::to_string(HandleToU32(hwnd)));
      if (msg == WM_NCDESTROY) log->push_back("ncdestroy " + std::to_string(HandleToU32(hwnd)));
      if (msg >= WM_USER && msg < WM_USER + 100) log->push_back("user " + std::to_string(msg - WM_USER));
    }
    if (msg == WM_USER + 10) return static_cast<LRESULT>(wParam) * 2;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
};

void RegisterRecorder() {
  static bool done = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Recorder::Proc;
    wc.lpszClassName = u"Recorder";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)done;
}

HWND MakeWindow(HWND owner = nullptr) {
  RegisterRecorder();
  return CreateWindowExW(0, u"Recorder", u"", WS_POPUP, 0, 0, 100, 100, owner, nullptr, nullptr, nullptr);
}

// Runs a message loop on its own thread with one window, until that window is destroyed.
class LoopThread {
 public:
  template <typename Proc>
  explicit LoopThread(Proc proc) {
    // A class of its own each time: the procedure is the class's, and a class name is registered once.
    const std::string name = "LoopThreadWindow" + std::to_string(made_++);
    className_.assign(name.begin(), name.end());
    thread_ = std::thread([this, proc] {
      const WCHAR* kClass = className_.c_str();
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = proc;
      wc.lpszClassName = kClass;
      RegisterClassExW(&wc);
      hwnd_ = CreateWindowExW(0, kClass, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
      ready_ = true;
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    });
    while (!ready_) std::this_thread::yield();
  }
  ~LoopThread() {
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  HWND hwnd() const { return hwnd_; }

 private:
  static inline std::atomic<int> made_{0};
  std::u16string className_;
  std::thread thread_;
  std::atomic<bool> ready_{false};
  HWND hwnd_ = nullptr;
};

LRESULT QuitOnDestroy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY) PostQuitMessage(0);
  if (msg == WM_USER + 10) return static_cast<LRESULT>(wParam) * 2;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A display service made on one thread may be torn down on another, or after its thread's queue is
// gone (the main thread's thread_locals go before its statics): removing its loop sources then
// takes them off the queue that watched them, or does nothing.
TEST(MessageQueue, LoopSourcesAreRemovedFromTheirOwnQueueFromAnyThreadAndAfterItIsGone) {
  const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  std::atomic<int> calls{0};
  std::atomic<int> step{0};
  std::thread watcher([&] {
    platform::AddMessageLoopSource(fd, [&] {
      uint64_t v;
      while (read(fd, &v, sizeof v) > 0) {
      }
      ++calls;
    });
    step = 1;
    while (step.load() != 2) std::this_thread::yield();
    MSG msg;
    for (int i = 0; i < 3; ++i) PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
    step = 3;
  });
  while (step.load() != 1) std::this_thread::yield();
  platform::RemoveMessageLoopSource(fd);  // from this thread, not the watching one
  uint64_t one = 1;
  ASSERT_EQ(write(fd, &one, sizeof one), 8);
  step = 2;
  watcher.join();
  EXPECT_EQ(calls.load(), 0);

  // Removed at thread exit after the queue: thread_locals go in reverse order of their making.
  struct RemoveAtExit {
    int fd;
    ~RemoveAtExit() { platform::RemoveMessageLoopSource(fd); }
  };
  std::thread late([fd] {
    static thread_local std::optional<RemoveAtExit> remover;
    remover.emplace(RemoveAtExit{fd});
    platform::AddMessageLoopSource(fd, [] {});
  });
  late.join();
  close(fd);
}

TEST(MessageQueue, PostedMessagesComeInOrderAndQuitOnlyAfterThem) {
  std::vector<std::string> log;
  Recorder::log = &log;
  HWND w = MakeWindow();
  PostMessageW(w, WM_USER + 1, 0, 0);
  PostMessageW(w, WM_USER + 2, 0, 0);
  PostQuitMessage(3);
  PostMessageW(w, WM_USER + 3, 0, 0);
  MSG msg;
  std::vector<UINT> seen;
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    seen.push_back(msg.message);
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  DestroyWindow(w);
  Recorder::log = nullptr;
}

// The characters a key-down types reach the window only when the loop translates that key-down,
// and before the input queued behind it; a key-down the loop ate leaves nothing for later ones,
// not even for a press of the same key that looks alike in its parameters (Ctrl+A, then A).
TEST(MessageQueue, TranslatedKeyDownsTypeTheirCharactersBeforeTheQueuedInput) {
  HWND w = MakeWindow();
  using platform::win::PostKeyDown;
  const LPARAM enter = 1 | (0x1C << 16), a = 1 | (0x1E << 16), b = 1 | (0x30 << 16);
  PostKeyDown(w, WM_KEYDOWN, VK_RETURN, enter, u"\r");
  PostKeyDown(w, WM_KEYDOWN, 'A', a, u"\x01");
  PostKeyDown(w, WM_KEYDOWN, 'A', a, u"a");
  PostKeyDown(w, WM_KEYDOWN, 'B', b, u"B");
  PostMessageW(w, WM_USER + 1, 0, 0);
  MSG msg;
  std::vector<MSG> eaten;
  std::u16string seen;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_KEYDOWN) seen += u'[';
    if (msg.message == WM_CHAR) seen += static_cast<char16_t>(msg.wParam);
    if (msg.message == WM_USER + 1) seen += u'.';
    // Eaten, as the room eats Enter and a box its Ctrl+A.
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || (msg.wParam == 'A' && eaten.size() == 1))) {
      eaten.push_back(msg);
      continue;
    }
    EXPECT_EQ(TranslateMessage(&msg), msg.message == WM_KEYDOWN);
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(seen, u"[[[a[B.");
  ASSERT_EQ(eaten.size(), 2u);
  EXPECT_FALSE(TranslateMessage(&eaten[0])) << "the eaten Enter's character is gone";
  msg = MSG{w, WM_KEYDOWN, 'A', a, 0, {0, 0}};
  EXPECT_FALSE(TranslateMessage(&msg)) << "a key-down the display did not note types nothing";
  DestroyWindow(w);
}

TEST(MessageQueue, WindowTimersFireWhenDueAndStopWhenKilled) {
  platform::ScopedClockHoldForTesting hold;
  HWND w = MakeWindow();
  ASSERT_TRUE(SetTimer(w, 7, 1000, nullptr));
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  platform::AdvanceClockForTesting(1000);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.hwnd, w);
  EXPECT_EQ(msg.wParam, 7u);
  // Fired timers wait a whole period again; a due timer yields one WM_TIMER, not a backlog.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  platform::AdvanceClockForTesting(5000);
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_TRUE(KillTimer(w, 7));
  platform::AdvanceClockForTesting(5000);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(KillTimer(w, 7));
  DestroyWindow(w);
}

TEST(MessageQueue, ThreadTimersRunTheirProcedureThroughDispatch) {
  platform::ScopedClockHoldForTesting hold;
  static std::vector<UINT_PTR> fired;
  fired.clear();
  UINT_PTR id = SetTimer(nullptr, 0, 50, [](HWND hwnd, UINT msg, UINT_PTR timerId, DWORD) {
    EXPECT_EQ(hwnd, nullptr);
    EXPECT_EQ(msg, WM_TIMER);
    fired.push_back(timerId);
  });
  ASSERT_NE(id, 0u);
  platform::AdvanceClockForTesting(50);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  DispatchMessageW(&msg);
  EXPECT_EQ(fired, std::vector<UINT_PTR>{id});
  KillTimer(nullptr, id);
}

// What this thread remembers of its own windows follows every change: a procedure swapped in takes
// the next message, and a destroyed window takes no more.
TEST(MessageQueue, PostsAndDispatchFollowAProcedureSwapAndADestroy) {
  static std::vector<std::string> log;
  log.clear();
  HWND w = MakeWindow();
  auto pump = [] {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  };
  WNDPROC first = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_USER + 30) log.push_back("first");
    return DefWindowProcW(h, m, wp, lp);
  };
  WNDPROC second = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_USER + 30) log.push_back("second");
    return DefWindowProcW(h, m, wp, lp);
  };
  SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(first));
  ASSERT_TRUE(PostMessageW(w, WM_USER + 30, 0, 0));
  pump();
  SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(second));
  ASSERT_TRUE(PostMessageW(w, WM_USER + 30, 0, 0));
  pump();
  SendMessageW(w, WM_USER + 30, 0, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "second"}));
  DestroyWindow(w);
  EXPECT_FALSE(PostMessageW(w, WM_USER + 30, 0, 0));
  EXPECT_EQ(SendMessageW(w, WM_USER + 30, 0, 0), 0);
  EXPECT_EQ(log.size(), 3u);
}

TEST(MessageQueue, DestroyTakesOwnedWindowsFirstAndDropsPostedMessages) {
  std::vector<std::string> log;
  Recorder::log = &log;
  HWND owner = MakeWindow();
  HWND owned = MakeWindow(owner);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
  PostMessageW(owner, WM_USER + 5, 0, 0);
  log.clear();
  ASSERT_TRUE(DestroyWindow(owner));
  const std::string o = std::to_string(HandleToU32(owner)), p = std::to_string(HandleToU32(owned));
  EXPECT_EQ(log,
            (std::vector<std::string>{"destroy " + p, "ncdestroy " + p, "destroy " + o, "ncdestroy " + o}));
  EXPECT_FALSE(IsWindow(owner));
  EXPECT_FALSE(IsWindow(owned));
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  Recorder::log = nullptr;
}

// Bringing an owner to the top brings its owned windows with it: they stay above it, in their order.
TEST(MessageQueue, AnOwnerBroughtToTheTopKeepsItsOwnedWindowsAboveIt) {
  HWND owner = MakeWindow();
  HWND first = MakeWindow(owner);
  HWND second = MakeWindow(owner);
  HWND other = MakeWindow();  // made last: on top of all
  const auto order = [] {
    std::vector<HWND> z;
    platform::EnumTopLevelWindows([&](HWND h) { z.push_back(h); });
    return z;
  };
  const auto above = [&](HWND a, HWND b) {
    const auto z = order();
    return std::find(z.begin(), z.end(), a) < std::find(z.begin(), z.end(), b);
  };
  ASSERT_TRUE(above(other, owner));
  SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(above(owner, other));
  EXPECT_TRUE(above(second, owner));
  EXPECT_TRUE(above(first, owner));
  EXPECT_TRUE(above(second, first));  // their own order kept
  DestroyWindow(other);
  DestroyWindow(owner);
}

TEST(MessageQueue, SendToAnotherThreadWaitsForTheAnswer) {
  LoopThread other(QuitOnDestroy);
  EXPECT_EQ(SendMessageW(other.hwnd(), WM_USER + 10, 21, 0), 42);
  DWORD_PTR result = 0;
  EXPECT_TRUE(SendMessageTimeoutW(other.hwnd(), WM_USER + 10, 5, 0, SMTO_NORMAL, 1000, &result));
  EXPECT_EQ(result, 10u);
}

// The receiving thread, itself blocked in a send back to us, still answers: we serve its message
// while we wait, as Windows does.
TEST(MessageQueue, SentMessagesAreServedWhileWaitingInOwnSend) {
  static HWND mine = nullptr;
  mine = MakeWindow();
  LoopThread other([](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (msg == WM_USER + 20) return SendMessageW(mine, WM_USER + 10, 20, 0) + 1;  // 40 + 1
    return QuitOnDestroy(hwnd, msg, wParam, lParam);
  });
  EXPECT_EQ(SendMessageW(other.hwnd(), WM_USER + 20, 0, 0), 41);
  DestroyWindow(mine);
}

TEST(MessageQueue, SendTimeoutToABusyThreadReturnsWithTimeoutError) {
  std::atomic<bool> release{false};
  HWND busyWindow = nullptr;
  std::atomic<bool> ready{false};
  std::thread busy([&] {
    busyWindow = MakeWindow();
    ready = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));  // not pumping
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  });
  while (!ready) std::this_thread::yield();
  DWORD_PTR result = 123;
  SetLastError(0);
  EXPECT_EQ(SendMessageTimeoutW(busyWindow, WM_USER + 10, 1, 0, SMTO_NORMAL, 50, &result), 0);
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  release = true;
  busy.join();
  // The thread is gone, and its window with it.
  EXPECT_FALSE(IsWindow(busyWindow));
  EXPECT_EQ(SendMessageW(busyWindow, WM_USER + 10, 1, 0), 0);
}

TEST(MessageQueue, HandlesAreUniqueAndInvalidOnesAreRefused) {
  HWND a = MakeWindow(), b = MakeWindow();
  EXPECT_NE(a, b);
  EXPECT_NE(HandleToU32(a), 0u);
  EXPECT_LT(HandleToU32(a), 0x80000000u);  // survives atoi on the host's command line
  EXPECT_TRUE(IsWindow(GetDesktopWindow()));
  EXPECT_FALSE(IsWindow(nullptr));
  DestroyWindow(a);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(PostMessageW(a, WM_USER, 0, 0));
  DestroyWindow(b);
}

}  // namespace

namespace {

TEST(Windows, ChildrenAreFoundByWalkAndByPoint) {
  RegisterRecorder();
  HWND top =
      CreateWindowExW(0, u"Recorder", u"", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
  HWND a = CreateWindowExW(0, u"Recorder", u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top, nullptr,
                           nullptr, nullptr);
  HWND b = CreateWindowExW(0, u"Recorder", u"", WS_CHILD | WS_VISIBLE, 50, 50, 100, 100, top, nullptr,
                           nullptr, nullptr);
  HWND inner = CreateWindowExW(0, u"Recorder", u"", WS_CHILD, 0, 0, 5, 5, a, nullptr, nullptr, nullptr);
  std::vector<HWND> seen;
  EnumChildWindows(
      top, [](HWND h, LPARAM list) { return reinterpret_cast<std::vector<HWND>*>(list)->push_back(h), TRUE; },
      reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, (std::vector<HWND>{a, inner, b}));
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{60, 60}), b);  // the later child lies on top
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{20, 20}), a);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{200, 20}), top);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{400, 20}), nullptr);
  DestroyWindow(top);
}

TEST(Windows, IconsGivenToAWindowAreKeptAndTheOldOneReturned) {
  RegisterRecorder();
  HWND w = CreateWindowExW(0, u"Recorder", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HICON first = reinterpret_cast<HICON>(static_cast<uintptr_t>(0x1000));
  HICON second = reinterpret_cast<HICON>(static_cast<uintptr_t>(0x2000));
  EXPECT_EQ(SendMessageW(w, WM_SETICON, 1, reinterpret_cast<LPARAM>(first)), 0);
  EXPECT_EQ(SendMessageW(w, WM_SETICON, 1, reinterpret_cast<LPARAM>(second)),
            reinterpret_cast<LRESULT>(first));
  HICON big = nullptr, small = nullptr;
  platform::GetWindowIcons(w, &big, &small);
  EXPECT_EQ(big, second);
  EXPECT_EQ(small, nullptr);
  DestroyWindow(w);
}

}  // namespace
