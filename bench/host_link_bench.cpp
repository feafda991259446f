// The host link and posted messages beside their anchors, measured in the same run:
//   - a 1 KiB WM_COPYDATA round trip to another process's window against a raw AF_UNIX round
//     trip of the same bytes with a forked echo process;
//   - posting a message and dispatching it against a plain mutex and condition-variable queue.
// Compare each pair as a ratio; absolute times on a shared machine mean little. Post and dispatch
// run on one thread: compare their CPU times, which other load on the machine does not stretch.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/module.h"
#include "platform/win/win32.h"

extern char** environ;

namespace {

constexpr size_t kRecord = 1024;
constexpr size_t kReply = 64;  // about the endpoint's answer

bool ReadAll(int fd, void* data, size_t n) {
  auto* p = static_cast<char*>(data);
  while (n > 0) {
    ssize_t r = read(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool WriteAll(int fd, const void* data, size_t n) {
  auto* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Anchor: the same request and answer sizes over a Unix-domain stream to a forked process that
// answers at once.
void BM_RawUnixRoundTrip(benchmark::State& state) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return state.SkipWithError("socketpair");
  const pid_t pid = fork();
  if (pid == 0) {
    close(sv[0]);
    std::vector<char> in(4 + kRecord);
    char out[4 + kReply] = {};
    while (ReadAll(sv[1], in.data(), in.size()) && WriteAll(sv[1], out, sizeof out)) {
    }
    _exit(0);
  }
  close(sv[1]);
  std::vector<char> request(4 + kRecord, 0x5A);
  char reply[4 + kReply];
  for (auto _ : state) {
    if (!WriteAll(sv[0], request.data(), request.size()) || !ReadAll(sv[0], reply, sizeof reply)) {
      state.SkipWithError("echo failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  close(sv[0]);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}
BENCHMARK(BM_RawUnixRoundTrip)->UseRealTime();

LRESULT Handle(HWND, UINT msg, WPARAM wParam, LPARAM) {
  benchmark::DoNotOptimize(wParam);
  return msg;
}

LRESULT BenchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER) return Handle(hwnd, msg, wParam, lParam);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The main thread's window, made before any benchmark runs: the process is then in the state of a
// program with a window (its endpoint's thread runs, so allocations and locks cost what they cost
// there), for ours and the anchors alike.
HWND ProgramWindow() {
  static const HWND window = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = BenchProc;
    wc.lpszClassName = u"HostLinkBench";
    RegisterClassExW(&wc);
    return CreateWindowExW(0, u"HostLinkBench", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                           nullptr);
  }();
  return window;
}

// Ours: a 1 KiB host record to a window of another process and its answer back, sent from a
// thread with a window of its own (which serves what others send it while it waits), as the
// programs send their host records.
void BM_HostLinkCopyData(benchmark::State& state) {
  int fds[2];
  if (pipe(fds) != 0) return state.SkipWithError("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  std::string path = platform::ProgramDir() + "../tests/win_peer";
  char* argv[] = {path.data(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ) != 0)
    return state.SkipWithError("spawn");
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  char line[32] = {0};
  for (size_t n = 0; n < sizeof line - 1 && read(fds[0], line + n, 1) == 1 && line[n] != '\n'; ++n) {
  }
  HWND peer = U32ToHandle(static_cast<uint32_t>(strtoul(line, nullptr, 10)));
  std::vector<uint8_t> record(kRecord, 0x5A);
  COPYDATASTRUCT cds{700, static_cast<DWORD>(record.size()), record.data()};
  for (auto _ : state) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(peer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 5000,
                             &result)) {
      state.SkipWithError("send failed");
      break;
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(fds[0]);
}
BENCHMARK(BM_HostLinkCopyData)->UseRealTime();

// Anchor: a plain queue of calls, one lock to push (with a wake when someone waits) and one to
// take.
class PlainQueue {
 public:
  void Push(MSG m) {
    bool wake;
    {
      std::lock_guard<std::mutex> lock(mu_);
      items_.push_back(m);
      wake = waiting_;
    }
    if (wake) cv_.notify_one();
  }
  bool Pop(MSG* out) {
    std::unique_lock<std::mutex> lock(mu_);
    if (items_.empty()) return false;
    *out = items_.front();
    items_.pop_front();
    return true;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<MSG> items_;
  bool waiting_ = false;
};

void BM_PlainQueuePostAndCall(benchmark::State& state) {
  PlainQueue queue;
  const int batch = static_cast<int>(state.range(0));
  WNDPROC proc = Handle;
  benchmark::DoNotOptimize(proc);
  MSG msg;
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) queue.Push(MSG{nullptr, WM_USER, static_cast<WPARAM>(i), 0, 0, {0, 0}});
    while (queue.Pop(&msg)) proc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_PlainQueuePostAndCall)->Arg(1)->Arg(1000);

// Ours: post to a window of this thread, then take and dispatch with PeekMessage.
void BM_PostAndDispatch(benchmark::State& state) {
  const HWND w = ProgramWindow();
  const int batch = static_cast<int>(state.range(0));
  MSG msg;
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) PostMessageW(w, WM_USER, static_cast<WPARAM>(i), 0);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_PostAndDispatch)->Arg(1)->Arg(1000);

}  // namespace

int main(int argc, char** argv) {
  ProgramWindow();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
