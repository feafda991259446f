// Posted-message throughput on one thread and WM_COPYDATA round trips to another process.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/win/module.h"
#include "platform/win/win32.h"

// Two benchmarks time window messages: one posts to a window of its own thread and pumps the queue
// empty, the other sends records synchronously to a window owned by a spawned process. That
// process prints its window handle on a pipe, which must be read before the first send.
extern char** environ;

namespace {

LRESULT CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER) return 0;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakeWindow() {
  // Registered once through the static's initializer, because the benchmark function, and so this
  // one, runs several times in a process and registering the same class name again would fail.
  static bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = u"BenchWindow";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowExW(0, u"BenchWindow", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

// Post a batch, then pump it: the cost of one message through queue and dispatch.
void BM_PostAndDispatch(benchmark::State& state) {
  HWND w = MakeWindow();
  const int batch = static_cast<int>(state.range(0));
  MSG msg;
  for (auto _ : state) {
    // The whole batch is queued before the first take, so with 1000 the queue is that deep when
    // pumping starts.
    for (int i = 0; i < batch; ++i) PostMessageW(w, WM_USER, static_cast<WPARAM>(i), 0);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  state.SetItemsProcessed(state.iterations() * batch);
  DestroyWindow(w);
}
BENCHMARK(BM_PostAndDispatch)->Arg(1)->Arg(1000);

// A 1 KiB host record to a window of another process and its answer back.
void BM_CopyDataRoundTrip(benchmark::State& state) {
  int fds[2];
  if (pipe(fds) != 0) return state.SkipWithError("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  std::string path = platform::ProgramDir() + "../tests/win_peer";
  char* argv[] = {path.data(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ) != 0) return state.SkipWithError("spawn");
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, the read below sees end of file if the child exits without
  // printing, instead of blocking forever.
  close(fds[1]);
  char line[32] = {0};
  // Stops at the newline or after 31 bytes, so the zeroed last byte still ends the string for
  // strtoul.
  for (size_t n = 0; n < sizeof line - 1 && read(fds[0], line + n, 1) == 1 && line[n] != '\n'; ++n) {
  }
  close(fds[0]);
  HWND peer = U32ToHandle(static_cast<uint32_t>(strtoul(line, nullptr, 10)));
  std::vector<uint8_t> record(static_cast<size_t>(state.range(0)), 0x5A);
  COPYDATASTRUCT cds{700, static_cast<DWORD>(record.size()), record.data()};
  for (auto _ : state) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(peer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 5000, &result)) {
      state.SkipWithError("send failed");
      break;
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
  // Also reached after a failed send, since that break leaves only the loop; waitpid then reaps
  // the child.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}
// Wall time, because this process's CPU time would omit the wait for the peer's answer.
BENCHMARK(BM_CopyDataRoundTrip)->Arg(1024)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
