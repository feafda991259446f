// The window endpoint holds a bounded number of bytes for all its peers together.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/win/handle_space.h"
#include "platform/win/remote_windows.h"
#include "platform/win/win32.h"

namespace {

using platform::win::HandleSpace;
using platform::win::RemoteOp;
using platform::win::RemoteReply;
using platform::win::RemoteRequest;

// A raw connection to this process's own endpoint, speaking its frames as another process would.
class RawPeer {
 public:
  RawPeer() {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    strcpy(addr.sun_path, HandleSpace::Instance().endpointPath().c_str());
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    timeval tv{10, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~RawPeer() { close(fd_); }
  bool connected() const { return connected_; }

  bool Write(RemoteRequest req, const std::vector<uint8_t>& data) {
    req.dataSize = static_cast<uint32_t>(data.size());
    std::vector<uint8_t> frame(4 + sizeof req + data.size());
    const uint32_t len = static_cast<uint32_t>(sizeof req + data.size());
    memcpy(frame.data(), &len, 4);
    memcpy(frame.data() + 4, &req, sizeof req);
    if (!data.empty()) memcpy(frame.data() + 4 + sizeof req, data.data(), data.size());
    size_t off = 0;
    while (off < frame.size()) {
      ssize_t w = send(fd_, frame.data() + off, frame.size() - off, MSG_NOSIGNAL);
      if (w <= 0) return false;
      off += static_cast<size_t>(w);
    }
    return true;
  }

  bool Read(RemoteReply* reply) {
    uint8_t in[4 + sizeof(RemoteReply)];
    size_t got = 0;
    while (got < sizeof in) {
      ssize_t r = recv(fd_, in + got, sizeof in - got, 0);
      if (r <= 0) return false;
      got += static_cast<size_t>(r);
    }
    memcpy(reply, in + 4, sizeof *reply);
    return true;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

RemoteRequest CopyData(HWND to, uint64_t tag) {
  RemoteRequest req;
  req.op = static_cast<uint32_t>(RemoteOp::Send);
  req.hwnd = HandleToU32(to);
  req.msg = WM_COPYDATA;
  req.hasCopyData = 1;
  req.copyDataTag = tag;
  return req;
}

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
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = CountRecords;
  wc.lpszClassName = u"CountsRecords";
  RegisterClassExW(&wc);
  HWND mine =
      CreateWindowExW(0, u"CountsRecords", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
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
  while (written.load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  MSG msg;
  while (answered.load() + refused.load() < 3 && std::chrono::steady_clock::now() < deadline) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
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
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const int before = g_records.load();
    while (g_records.load() == before && std::chrono::steady_clock::now() < until) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    serve.join();
  }
  DestroyWindow(mine);
}

}  // namespace
