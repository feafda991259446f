// The window endpoint holds a bounded number of bytes for all its peers together.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/win/tests/raw_peer.h"
#include "testing/pump_until.h"

namespace {

using platform::win::HandleSpace;
using platform::win::RemoteReply;

using win_test::CopyData;
using win_test::RawPeer;

std::atomic<int> g_records{0};

LRESULT CountRecords(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA) {
    ++g_records;
    return static_cast<LRESULT>(reinterpret_cast<const COPYDATASTRUCT*>(lParam)->cbData);
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Three peers each send a 15 MiB record to a window whose thread is busy. Two records fit in what
// the endpoint holds for all peers; the third peer is dropped, the others get their answers once
// the thread serves, and the endpoint goes on answering.
TEST(EndpointBudget, PeersTogetherCannotMakeTheEndpointHoldMoreThanItsLimit) {
  HWND mine = win_test::MakeWindowOfClass(u"CountsRecords", CountRecords);
  ASSERT_NE(mine, nullptr);
  ASSERT_TRUE(HandleSpace::Instance().usable());
  g_records = 0;

  constexpr size_t kRecord = 15u << 20;
  const std::vector<uint8_t> record(kRecord, 0x5A);
  std::vector<std::unique_ptr<RawPeer>> peers;
  for (int i = 0; i < 3; ++i) {
    peers.push_back(std::make_unique<RawPeer>());
    ASSERT_TRUE(peers.back()->connected());
  }
  std::atomic<int> written{0}, refused{0}, answered{0};
  std::vector<std::thread> writers;
  for (auto& peer : peers) {
    writers.emplace_back([&, p = peer.get()] {
      if (!p->Write(CopyData(mine, 1), record)) {
        ++refused;
        ++written;
        return;
      }
      ++written;
      RemoteReply reply;
      if (p->Read(&reply) && reply.status == platform::win::kReplyDone &&
          reply.result == static_cast<int64_t>(kRecord))
        ++answered;
      else
        ++refused;
    });
  }
  // Not serving yet: whatever the endpoint takes in stays held.
  EXPECT_TRUE(test_child::Eventually([&] { return written.load() == 3; }));
  test_child::PumpUntil([&] { return answered.load() + refused.load() == 3; }, std::chrono::seconds(10));
  for (auto& w : writers) w.join();
  EXPECT_EQ(answered.load(), 2);
  EXPECT_EQ(refused.load(), 1);
  EXPECT_EQ(g_records.load(), 2);

  // Everything is given back: two more records of the same size fit again, one after the other.
  for (int i = 0; i < 2; ++i) {
    RawPeer again;
    ASSERT_TRUE(again.Write(CopyData(mine, 2), record));
    std::thread serve([&] {
      RemoteReply reply{};
      EXPECT_TRUE(again.Read(&reply));
      EXPECT_EQ(reply.result, static_cast<int64_t>(kRecord));
    });
    const int before = g_records.load();
    test_child::PumpUntil([&] { return g_records.load() != before; }, std::chrono::seconds(10));
    serve.join();
  }
  DestroyWindow(mine);
}

}  // namespace
