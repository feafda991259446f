// Connections of other processes served on their window's own thread.
#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/win/tests/raw_peer.h"
#include "testing/pump_until.h"

namespace {

using platform::win::kReplyDone;
using platform::win::RemoteReply;
using win_test::CopyData;
using win_test::RawPeer;

// Record tags: 0 is answered at once, 1 opens a modal loop that 2 ends; the answer is the tag.
std::atomic<bool> g_inModal{false};
std::atomic<bool> g_released{false};
std::atomic<bool> g_gaveUp{false};

LRESULT ModalProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY) PostQuitMessage(0);
  if (msg != WM_COPYDATA) return DefWindowProcW(hwnd, msg, wParam, lParam);
  const auto tag = reinterpret_cast<const COPYDATASTRUCT*>(lParam)->dwData;
  if (tag == 1) {
    g_inModal = true;
    // A test that fails must not wait here for ever.
    const UINT_PTR timer = SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) { g_gaveUp = true; });
    MSG m;
    while (!g_released && !g_gaveUp && GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
    KillTimer(nullptr, timer);
  } else if (tag == 2) {
    g_released = true;
    PostMessageW(hwnd, WM_NULL, 0, 0);  // lets the modal loop look at its flag
  }
  return static_cast<LRESULT>(tag);
}

HWND MakeModalWindow() {
  return win_test::MakeWindowOfClass(u"ModalReceiver", ModalProc);
}

// Sends a record and reads its answer (-1: none came).
int64_t Exchange(RawPeer& peer, HWND to, uint64_t tag, std::vector<uint8_t> bytes = {1, 2, 3}) {
  RemoteReply reply{};
  if (!peer.Write(CopyData(to, tag), bytes) || !peer.Read(&reply) || reply.status != kReplyDone) return -1;
  return reply.result;
}

// Pumps this thread's messages until `done` or ten seconds pass.
void PumpUntil(const std::function<bool()>& done) {
  test_child::PumpUntil(done, std::chrono::seconds(10));
}

size_t OpenDescriptors() {
  size_t n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

// A record whose handler opens a modal loop: records of other peers, on connections new and old,
// are served inside it, and the first answer comes once the loop ends.
TEST(PeerConnection, RecordsAreServedInsideAModalLoopOpenedByAnEarlierRecord) {
  HWND mine = MakeModalWindow();
  ASSERT_NE(mine, nullptr);
  g_inModal = false;
  g_released = false;
  g_gaveUp = false;
  RawPeer a, b;
  ASSERT_TRUE(a.connected() && b.connected());
  std::atomic<int64_t> first{-2}, warmB{-2}, second{-2};
  std::thread peerA([&] {
    if (Exchange(a, mine, 0) != 0) return;  // after this the connection is served by the window's thread
    first = Exchange(a, mine, 1);
  });
  std::thread peerB([&] {
    test_child::Eventually([] { return g_inModal.load(); });
    warmB = Exchange(b, mine, 0);
    second = Exchange(b, mine, 2);
  });
  PumpUntil([&] { return first.load() != -2; });
  peerA.join();
  peerB.join();
  EXPECT_EQ(warmB.load(), 0);
  EXPECT_EQ(second.load(), 2);
  EXPECT_EQ(first.load(), 1);
  DestroyWindow(mine);
}

// One peer stops in the middle of a frame, another connects and never writes: the window's thread
// goes on serving everyone else, and a peer that vanishes leaves nothing open behind.
TEST(PeerConnection, PeersThatStallOrVanishHoldUpNoOne) {
  HWND mine = MakeModalWindow();
  ASSERT_NE(mine, nullptr);
  RawPeer silent, busy;
  std::atomic<int64_t> answers{0};
  std::thread first([&] { answers += Exchange(busy, mine, 0, {}) == 0 ? 1 : 0; });
  PumpUntil([&] { return answers.load() == 1; });
  first.join();
  const size_t before = OpenDescriptors();
  auto stalled = std::make_unique<RawPeer>();
  ASSERT_TRUE(stalled->connected() && silent.connected() && busy.connected());

  std::atomic<int> step{0};
  std::thread peers([&] {
    if (Exchange(*stalled, mine, 0) != 0) return;
    const auto frame = RawPeer::Frame(CopyData(mine, 0), std::vector<uint8_t>(500, 1));
    if (!stalled->WriteBytes(frame.data(), frame.size() / 2)) return;
    step = 1;
    for (int i = 0; i < 3; ++i) answers += Exchange(busy, mine, 0, {}) == 0 ? 1 : 0;
    stalled->Close();
    step = 2;
  });
  PumpUntil([&] { return step.load() == 2; });
  peers.join();
  EXPECT_EQ(answers.load(), 4);
  stalled.reset();

  // The stalled peer's end is noticed and its connection closed; the busy one is still served.
  PumpUntil([&] { return OpenDescriptors() <= before; });
  EXPECT_EQ(OpenDescriptors(), before);
  std::thread again([&] { answers += Exchange(busy, mine, 0, {}) == 0 ? 1 : 0; });
  PumpUntil([&] { return answers.load() == 5; });
  again.join();
  EXPECT_EQ(answers.load(), 5);
  DestroyWindow(mine);
}

std::atomic<bool> g_recordCame{false};

// Keeps its thread's loop busy: each WM_USER posts the next, until a record comes.
LRESULT BusyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER && !g_recordCame) PostMessageW(hwnd, WM_USER, 0, 0);
  if (msg != WM_COPYDATA) return DefWindowProcW(hwnd, msg, wParam, lParam);
  const auto tag = reinterpret_cast<const COPYDATASTRUCT*>(lParam)->dwData;
  if (tag == 3) g_recordCame = true;
  return static_cast<LRESULT>(tag);
}

// A loop that always has a posted message to take never waits; a record is still served.
TEST(PeerConnection, RecordsAreServedWhilePostedMessagesKeepTheLoopFromWaiting) {
  HWND mine = win_test::MakeWindowOfClass(u"BusyReceiver", BusyProc);
  ASSERT_NE(mine, nullptr);
  g_recordCame = false;
  RawPeer peer;
  std::atomic<int64_t> answer{-2};
  std::thread sender([&] {
    if (Exchange(peer, mine, 0) == 0) answer = Exchange(peer, mine, 3);
  });
  PostMessageW(mine, WM_USER, 0, 0);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  MSG msg;
  while (!g_recordCame && std::chrono::steady_clock::now() < until && GetMessageW(&msg, nullptr, 0, 0))
    DispatchMessageW(&msg);
  EXPECT_TRUE(g_recordCame.load()) << "the record waited for the loop to run dry";
  PumpUntil([&] { return answer.load() != -2; });
  sender.join();
  EXPECT_EQ(answer.load(), 3);
  DestroyWindow(mine);
}

// When the thread that serves a connection ends, its peer learns it at once instead of waiting for
// an answer that cannot come.
TEST(PeerConnection, APeerOfAThreadThatEndedIsToldAtOnce) {
  std::atomic<HWND> window{nullptr};
  std::thread owner([&] {
    window = MakeModalWindow();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  });
  while (!window.load()) std::this_thread::yield();
  RawPeer peer;
  ASSERT_EQ(Exchange(peer, window, 0), 0);
  PostMessageW(window, WM_CLOSE, 0, 0);
  owner.join();
  const bool wrote = peer.Write(CopyData(window, 0), {1});
  RemoteReply reply{};
  if (wrote && !peer.EndedWithin(5000)) {
    ASSERT_TRUE(peer.Read(&reply)) << "no answer and no end";
    EXPECT_NE(reply.status, kReplyDone);
  }
}

}  // namespace
