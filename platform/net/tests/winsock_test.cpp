// The WinSock stand-in against real loopback sockets.
#include "platform/net/winsock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "loopback_peer.h"
#include "testing/eventually.h"

namespace ws = winsock;

namespace {

// Port and address are stored in network order: htons converts the port, while inet_addr already
// returns its value that way.
ws::sockaddr_in Loopback(uint16_t port) {
  ws::sockaddr_in a{};
  a.sin_family = ws::AF_INET;
  a.sin_port = ws::htons(port);
  a.sin_addr.s_addr = ws::inet_addr("127.0.0.1");
  return a;
}

// Repeats a non-blocking connect the way a poll does; the last error once it stops pending.
int PollConnect(ws::SOCKET s, uint16_t port) {
  // The result stays -1 unless an attempt stops pending, so a connect that hangs for the full ten
  // seconds matches none of the codes the tests expect. WSAEINVAL counts as pending, hence it can
  // never be the returned outcome.
  auto addr = Loopback(port);
  int result = -1;
  test_child::Eventually(
      [&] {
        const bool connected = ws::connect(s, reinterpret_cast<ws::sockaddr*>(&addr), sizeof addr) == 0;
        const int e = connected ? 0 : ws::WSAGetLastError();
        if (!connected && (e == ws::WSAEWOULDBLOCK || e == ws::WSAEALREADY || e == ws::WSAEINVAL))
          return false;
        result = e;
        return true;
      },
      std::chrono::seconds(10), std::chrono::milliseconds(5));
  return result;
}

TEST(WinSock, NonBlockingConnectReportsWouldBlockThenCompletes) {
  LoopbackListener server;
  ws::SOCKET s = ws::socket(ws::AF_INET, ws::SOCK_STREAM, 0);
  ASSERT_NE(s, ws::INVALID_SOCKET);
  uint32_t on = 1;
  ASSERT_EQ(ws::ioctlsocket(s, ws::FIONBIO, &on), 0);
  auto addr = Loopback(server.Port());
  const int first = ws::connect(s, reinterpret_cast<ws::sockaddr*>(&addr), sizeof addr);
  // Loopback may finish the handshake within the first call, so success is accepted too; only a
  // failure has to carry the pending code.
  if (first != 0) {
    EXPECT_EQ(ws::WSAGetLastError(), ws::WSAEWOULDBLOCK);
  }
  const int outcome = PollConnect(s, server.Port());
  // On Linux the first connect call after completion returns 0 and later ones report EISCONN, so
  // either proves the connection, depending on when it completed.
  EXPECT_TRUE(outcome == 0 || outcome == ws::WSAEISCONN) << outcome;
  ws::closesocket(s);
}

TEST(WinSock, NonBlockingConnectToAClosedPortFailsWithRefused) {
  LoopbackListener bound(/*listening=*/false);  // holds the port so nobody else takes it
  ws::SOCKET s = ws::socket(ws::AF_INET, ws::SOCK_STREAM, 0);
  uint32_t on = 1;
  ws::ioctlsocket(s, ws::FIONBIO, &on);
  // The port is bound but has no listen queue, so the system answers with a reset. The refusal can
  // surface on the first connect or on a later poll; PollConnect returns it in both cases.
  EXPECT_EQ(PollConnect(s, bound.Port()), ws::WSAECONNREFUSED);
  ws::closesocket(s);
}

TEST(WinSock, SendToAClosedPeerFailsWithoutASignal) {
  LoopbackListener server;
  ws::SOCKET s = ws::socket(ws::AF_INET, ws::SOCK_STREAM, 0);
  auto addr = Loopback(server.Port());
  ASSERT_EQ(ws::connect(s, reinterpret_cast<ws::sockaddr*>(&addr), sizeof addr), 0);
  // Accept needs no second thread: the system completes the handshake into the listen queue, so
  // connect has already returned by now.
  CloseDescriptor(server.Accept());
  std::vector<char> block(65536, 'x');
  int result = 0;
  // The first sends may succeed, because they only fill the local buffer before the peer's reset
  // arrives. Repeating up to 100 blocks of 64 KiB leaves time for the error to show.
  for (int i = 0; i < 100 && result >= 0; ++i)
    result = ws::send(s, block.data(), static_cast<int>(block.size()), 0);
  EXPECT_EQ(result, ws::SOCKET_ERROR);  // the process is still here: no SIGPIPE
  const int e = ws::WSAGetLastError();
  // ECONNRESET and EPIPE are both possible here depending on timing; Translate turns the latter
  // into WSAESHUTDOWN.
  EXPECT_TRUE(e == ws::WSAECONNRESET || e == ws::WSAESHUTDOWN) << e;
  ws::closesocket(s);
}

TEST(WinSock, BlockingSendThatOutlastsItsTimeoutFailsWithTimedOut) {
  LoopbackListener server;
  ws::SOCKET s = ws::socket(ws::AF_INET, ws::SOCK_STREAM, 0);
  const int small = 4096, timeoutMs = 100;
  ws::setsockopt(s, ws::SOL_SOCKET, ws::SO_SNDBUF, reinterpret_cast<const char*>(&small), sizeof small);
  auto addr = Loopback(server.Port());
  ASSERT_EQ(ws::connect(s, reinterpret_cast<ws::sockaddr*>(&addr), sizeof addr), 0);
  // Set after connect, since on Linux the send timeout would also bound a blocking connect.
  ws::setsockopt(s, ws::SOL_SOCKET, ws::SO_SNDTIMEO, reinterpret_cast<const char*>(&timeoutMs),
                 sizeof timeoutMs);
  const int peer = server.Accept();  // never reads
  std::vector<char> block(1 << 20, 'x');
  int result = 0;
  // A send that times out after moving part of a block returns the partial count, not an error.
  // Only a later call that moves nothing fails, so the loop goes on until the buffers on both
  // sides are full, with 64 MiB as its limit.
  for (int i = 0; i < 64 && result >= 0; ++i)
    result = ws::send(s, block.data(), static_cast<int>(block.size()), 0);
  EXPECT_EQ(result, ws::SOCKET_ERROR);
  EXPECT_EQ(ws::WSAGetLastError(), ws::WSAETIMEDOUT);
  CloseDescriptor(peer);
  ws::closesocket(s);
}

// WinSock's TCP options in their units (seconds) over the system's (TCP_MAXRT in milliseconds).
TEST(WinSock, KeepAliveAndRetransmitTimeOptionsKeepTheirValues) {
  ws::SOCKET s = ws::socket(ws::AF_INET, ws::SOCK_STREAM, 0);
  ASSERT_NE(s, ws::INVALID_SOCKET);
  const struct {
    int level, name, value;
  } options[] = {{ws::SOL_SOCKET, ws::SO_KEEPALIVE, 1},
                 {ws::IPPROTO_TCP, ws::TCP_KEEPALIVE, 10},
                 {ws::IPPROTO_TCP, ws::TCP_KEEPINTVL, 7},
                 {ws::IPPROTO_TCP, ws::TCP_KEEPCNT, 3},
                 {ws::IPPROTO_TCP, ws::TCP_MAXRT, 30}};
  for (const auto& o : options) {
    SCOPED_TRACE(o.name);
    ASSERT_EQ(ws::setsockopt(s, o.level, o.name, reinterpret_cast<const char*>(&o.value), sizeof o.value), 0);
    // Starting at -1, which no option in the table uses, makes a getsockopt that wrote nothing
    // fail the comparison.
    int value = -1, size = sizeof value;
    ASSERT_EQ(ws::getsockopt(s, o.level, o.name, reinterpret_cast<char*>(&value), &size), 0);
    EXPECT_EQ(value, o.value);
  }
  // Refused by the range check in setsockopt before the conversion to milliseconds, so the system
  // call is not reached.
  const int negative = -1;
  EXPECT_EQ(ws::setsockopt(s, ws::IPPROTO_TCP, ws::TCP_MAXRT, reinterpret_cast<const char*>(&negative),
                           sizeof negative),
            ws::SOCKET_ERROR);
  EXPECT_EQ(ws::WSAGetLastError(), ws::WSAEINVAL);
  ws::closesocket(s);
}

TEST(WinSock, AddressesAndNames) {
  EXPECT_EQ(ws::inet_addr("127.0.0.1"), ws::htonl(0x7F000001));
  EXPECT_EQ(ws::inet_addr("not an address"), ws::INADDR_NONE);
  const ws::hostent* h = ws::gethostbyname("localhost");
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h->h_addr_list[0], nullptr);
  // The .invalid domain is reserved and never resolves. This second lookup comes after the last
  // use of h, whose storage belongs to the thread's latest call.
  EXPECT_EQ(ws::gethostbyname("no-such-host.invalid"), nullptr);
  EXPECT_EQ(ws::WSAGetLastError(), ws::WSAHOST_NOT_FOUND);
}

}  // namespace
