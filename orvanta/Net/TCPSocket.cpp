#include "orvanta/Net/TCPSocket.h"

#include <chrono>
#include <cstring>

#include "orvanta/app/core/LogFile.h"
#include "platform/crash/exception.h"
#include "platform/win/clock.h"

zThreadObjectEx::~zThreadObjectEx() {
  StopThread();
}

bool zThreadObjectEx::StartThread() {
  if (m_thread.joinable()) StopThread();
  m_bStop = false;
  try {
    m_thread = std::thread([this] {
      platform::crash::EnableCrashStackForThisThread();  // a stack overflow here is reported too
      Run();
    });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void zThreadObjectEx::StopThread() {
  m_bStop = true;
  if (m_thread.joinable()) m_thread.join();
}

CTCPSocket::~CTCPSocket() {
  Close();
}

bool CTCPSocket::Create(int localPort) {
  Close();
  m_hSocket = winsock::socket(winsock::AF_INET, winsock::SOCK_STREAM, 0);
  if (m_hSocket == winsock::INVALID_SOCKET) return false;
  m_bConnectErrorLogged = false;
  if (localPort != 0) {
    winsock::sockaddr_in local{};
    local.sin_family = winsock::AF_INET;
    local.sin_port = winsock::htons(static_cast<uint16_t>(localPort));
    local.sin_addr.s_addr = winsock::INADDR_ANY;
    if (winsock::bind(m_hSocket, reinterpret_cast<winsock::sockaddr*>(&local), sizeof local) != 0)
      return false;
  }
  if (m_nRecvBufSize != -1 &&
      winsock::setsockopt(m_hSocket, winsock::SOL_SOCKET, winsock::SO_RCVBUF,
                          reinterpret_cast<const char*>(&m_nRecvBufSize), sizeof m_nRecvBufSize) != 0)
    return false;
  if (m_nSendBufSize != -1 &&
      winsock::setsockopt(m_hSocket, winsock::SOL_SOCKET, winsock::SO_SNDBUF,
                          reinterpret_cast<const char*>(&m_nSendBufSize), sizeof m_nSendBufSize) != 0)
    return false;
  return true;
}

void CTCPSocket::EnsureCreated() {
  if (m_hSocket == winsock::INVALID_SOCKET) Create(0);
}

void CTCPSocket::ApplyBlockingMode() {
  if (m_hSocket == winsock::INVALID_SOCKET && !Create(0)) return;
  uint32_t mode = m_bNonBlocking ? 1 : 0;
  winsock::ioctlsocket(m_hSocket, winsock::FIONBIO, &mode);
}

int CTCPSocket::SaveLastError() {
  m_nLastError = winsock::WSAGetLastError();
  return m_nLastError;
}

bool CTCPSocket::ResolveHost(const char* host, uint32_t* address) {
  if (!host) return false;
  uint32_t a = winsock::inet_addr(host);
  if (a == winsock::INADDR_NONE) {
    const winsock::hostent* h = winsock::gethostbyname(host);
    if (!h || !h->h_addr_list || !h->h_addr_list[0]) return false;
    std::memcpy(&a, h->h_addr_list[0], sizeof a);
  }
  *address = a;
  return true;
}

bool CTCPSocket::Connect(const char* host, int port, bool noThread) {
  if (m_hSocket == winsock::INVALID_SOCKET && !Create(0)) return false;
  uint32_t address = 0;
  if (!ResolveHost(host, &address)) {
    m_nLastError = winsock::WSAHOST_NOT_FOUND;  // so a poll of this attempt sees a failure
    return false;
  }
  winsock::sockaddr_in remote{};
  remote.sin_family = winsock::AF_INET;
  remote.sin_port = winsock::htons(static_cast<uint16_t>(port));
  remote.sin_addr.s_addr = address;
  m_dwRemoteAddr = address;
  m_nRemotePort = port;
  ApplyBlockingMode();
  if (winsock::connect(m_hSocket, reinterpret_cast<winsock::sockaddr*>(&remote), sizeof remote) != 0) {
    SaveLastError();
    // The poll calls again every 10 ms while the attempt is pending: one line for the attempt.
    if (!m_bConnectErrorLogged) WriteLog("socket connect error. ip:%s, port:%d \n", host, port);
    m_bConnectErrorLogged = true;
    if (m_nLastError != winsock::WSAEISCONN) return false;
  }
  SetNonBlocking(false);
  ApplyBlockingMode();
  const int timeout = static_cast<int>(m_dwSendTimeoutMs);
  winsock::setsockopt(m_hSocket, winsock::SOL_SOCKET, winsock::SO_SNDTIMEO,
                      reinterpret_cast<const char*>(&timeout), sizeof timeout);
  WatchForHalfOpenLink();
  // Connected before the thread runs, so a peer that closes at once leaves the state closed.
  m_state = kSocketConnected;
  if (!noThread && !StartThread()) {
    m_state = kSocketClosed;
    return false;
  }
  return true;
}

void CTCPSocket::WatchForHalfOpenLink() {
  struct Option {
    int level, name, value;
  };
  const Option options[] = {
      {winsock::SOL_SOCKET, winsock::SO_KEEPALIVE, 1},
      {winsock::IPPROTO_TCP, winsock::TCP_KEEPALIVE, kKeepAliveIdleS},
      {winsock::IPPROTO_TCP, winsock::TCP_KEEPINTVL, kKeepAliveIntervalS},
      {winsock::IPPROTO_TCP, winsock::TCP_KEEPCNT, kKeepAliveProbes},
      {winsock::IPPROTO_TCP, winsock::TCP_MAXRT, kUnacknowledgedLimitS},
  };
  for (const Option& o : options)
    if (winsock::setsockopt(m_hSocket, o.level, o.name, reinterpret_cast<const char*>(&o.value),
                            sizeof o.value) != 0)
      WriteLog("socket option %d/%d not set, error %d\n", o.level, o.name, winsock::WSAGetLastError());
}

void CTCPSocket::Close() {
  // Closing is the program's own move, not a drop: a receive thread asked to stop reports no end.
  const bool threaded = HasThread();
  if (threaded) {
    RequestStop();
    if (m_pEvents) m_pEvents->OnStopping();
  }
  if (m_hSocket != winsock::INVALID_SOCKET) {
    Sleep(1);
    // Shutting down wakes a receive blocked on this socket; the handle is closed only once the
    // thread is gone, so it never reads from a reused descriptor.
    winsock::shutdown(m_hSocket, winsock::SD_BOTH);
  }
  StopThread();
  if (threaded && m_pEvents) m_pEvents->OnStopped();
  m_state = kSocketNotConnected;
  if (m_hSocket != winsock::INVALID_SOCKET) {
    winsock::closesocket(m_hSocket);
    m_hSocket = winsock::INVALID_SOCKET;
  }
  m_dwRemoteAddr = 0xFFFFFFFF;
  m_nRemotePort = -1;
}

void CTCPSocket::Drop() {
  if (m_hSocket != winsock::INVALID_SOCKET && m_state == kSocketConnected)
    winsock::shutdown(m_hSocket, winsock::SD_BOTH);
}

int CTCPSocket::Recv(char* buffer, int size) {
  const int n = winsock::recv(m_hSocket, buffer, size, 0);
  if (n == 0) return -2;
  if (n > 0) {
    m_byNoBufRun = 0;
    return n;
  }
  const int error = winsock::WSAGetLastError();
  if (error == winsock::WSAEWOULDBLOCK || error == winsock::WSAEINTR) {
    Sleep(100);
    return 0;
  }
  WriteLog("socket recv error. dwLastError:%u\n", static_cast<unsigned>(error));
  if (error == winsock::WSAEINPROGRESS || error == winsock::WSAEMSGSIZE) return 0;
  if (error == winsock::WSAENOBUFS) {
    if (m_byNoBufRun < 3) {
      ++m_byNoBufRun;
      return -3;
    }
    return -1;
  }
  return -1;
}

int CTCPSocket::ReceiveLoop() {
  char buffer[kRecvBufferSize];
  while (!StopRequested()) {
    const int n = Recv(buffer, kRecvBufferSize);
    if (n == 0) continue;
    if (n == -1) break;
    if (n == -2) {
      WriteLog("server close my socket\n");
      break;
    }
    if (n == -3) {
      WriteLog("socket wait.\n");
      Sleep(50);
      continue;
    }
    if (m_pEvents && m_pEvents->OnReceived(buffer, n) == -1) break;
    Sleep(5);
  }
  m_state = kSocketClosed;
  WriteLog("socket disconnect errorcode: %d\n", winsock::WSAGetLastError());
  if (!StopRequested() && m_pEvents) m_pEvents->OnEnded();
  return 0;
}

int CTCPSocket::SendAll(const char* data, int len) {
  if (m_hSocket == winsock::INVALID_SOCKET) {
    WriteLog("TCP socket Send data error. the socket is INVALID_SOCKET. \n");
    return 0;
  }
  // A socket still connecting is non-blocking: a send would wait on it for as long as the system
  // tries the connect, with the UI thread stopped.
  if (m_state != kSocketConnected) {
    WriteLog("TCP socket Send data error. the socket is not connected. \n");
    return 0;
  }
  // Each blocking send ends within the send time-out, and so do the retries after the last send
  // that made progress: a peer that keeps reading, however slowly, is not cut off.
  const auto timeout = std::chrono::milliseconds(m_dwSendTimeoutMs);
  auto deadline = std::chrono::steady_clock::now() + timeout;
  bool logged = false;  // one line a call for an error that is retried
  int sent = 0;
  while (sent < len) {
    const int n = winsock::send(m_hSocket, data + sent, len - sent, 0);
    if (n > 0) {
      sent += n;
      deadline = std::chrono::steady_clock::now() + timeout;
      continue;
    }
    if (n < 0) {
      const int error = winsock::WSAGetLastError();
      const bool again = error == winsock::WSAEWOULDBLOCK || error == winsock::WSAEINTR ||
                         error == winsock::WSAEINPROGRESS || error == winsock::WSAEMSGSIZE;
      if (error != winsock::WSAEWOULDBLOCK && error != winsock::WSAEINTR && (!again || !logged)) {
        WriteLog("socket send error. dwLastError:%u\n", static_cast<unsigned>(error));
        logged = true;
      }
      if (!again) break;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    Sleep(10);  // every retry waits, so an error that repeats at once does not spin
  }
  if (sent < len && m_state == kSocketConnected) {
    // A frame cut short leaves the stream unusable, and a send that timed out means the peer has
    // stopped reading: either way the connection counts as dropped, which the receive thread's
    // end reports.
    WriteLog("socket send incomplete: %d of %d bytes, dropping the connection\n", sent, len);
    winsock::shutdown(m_hSocket, winsock::SD_BOTH);
  }
  return sent;
}

bool InitWinsock() {
  winsock::WSADATA data{};
  if (winsock::WSAStartup(winsock::MAKEWORD(2, 0), &data) != 0) return false;
  if (winsock::LOBYTE(data.wHighVersion) < 2) {
    winsock::WSACleanup();
    return false;
  }
  return true;
}

void CleanupWinsock() {
  winsock::WSACleanup();
}
