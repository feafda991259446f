// The channel connection's TCP socket: one socket handle and one receive thread that hands every
// received chunk to a callback. Connecting is driven from outside (non-blocking, polled); sending is
// a blocking loop on the calling thread, only on a connected socket and never past the send
// time-out.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/net/winsock.h"

// The state of the channel socket: closed once its connection ended without the program closing it,
// until the program closes the socket.
enum SocketState : uint32_t { kSocketNotConnected = 0, kSocketConnected = 2, kSocketClosed = 3 };

// A thread object: Run is the thread body; the destructor stops and joins the thread.
class zThreadObjectEx {
 public:
  zThreadObjectEx() = default;
  virtual ~zThreadObjectEx();
  zThreadObjectEx(const zThreadObjectEx&) = delete;
  zThreadObjectEx& operator=(const zThreadObjectEx&) = delete;

  virtual int Run() { return 0; }

  // Clears the stop flag and starts the thread; false when no thread could be started.
  bool StartThread();
  // Sets the stop flag and waits for the thread without a time limit.
  void StopThread();
  bool HasThread() const { return m_thread.joinable(); }
  // Set by the stopping side before it waits for the thread; the thread's long waits watch it.
  bool StopRequested() const { return m_bStop.load(); }

 protected:
  void RequestStop() { m_bStop = true; }

 private:
  std::thread m_thread;
  std::atomic<bool> m_bStop{false};
};

// What a socket tells its owner about its receive thread.
class ISocketEvents {
 public:
  virtual ~ISocketEvents() = default;
  // Receive thread, with every chunk read: 0 goes on, -1 ends the connection.
  virtual int OnReceived(const char* data, int len) = 0;
  // The closing side, once the receive thread is asked to stop and before it is waited for: a
  // wait of the thread's must end at once.
  virtual void OnStopping() {}
  // The closing side, once the receive thread is gone.
  virtual void OnStopped() {}
  // Receive thread, once, as it ends a connection the program did not close: the peer closed it,
  // it failed, or OnReceived ended it.
  virtual void OnEnded() {}
};

namespace net {

class CSocket : public zThreadObjectEx {
 public:
  CSocket() = default;
  ~CSocket() override = default;

  virtual bool Create(int localPort) = 0;
  virtual bool Connect(const char* host, int port, bool noThread = false) = 0;
  virtual void Close() = 0;
  virtual int Send(const char* data, int len) = 0;
  virtual int Recv(char* buffer, int size) = 0;
  virtual int GetLastError() = 0;
  virtual void SetNonBlocking(bool nonBlocking) = 0;

  // Null tells nobody.
  void SetEvents(ISocketEvents* events) { m_pEvents = events; }
  SocketState GetState() const { return m_state.load(); }
  bool IsCreated() const { return m_hSocket != winsock::INVALID_SOCKET; }
  winsock::SOCKET GetHandle() const { return m_hSocket; }
  uint32_t GetRemoteAddress() const { return m_dwRemoteAddr; }
  int GetRemotePort() const { return m_nRemotePort; }

  // The socket buffer sizes to set at creation; -1 leaves the system's.
  void SetBufferSizes(int sendSize, int recvSize) {
    m_nSendBufSize = sendSize;
    m_nRecvBufSize = recvSize;
  }

 protected:
  winsock::SOCKET m_hSocket = winsock::INVALID_SOCKET;
  int m_nSendBufSize = -1;
  int m_nRecvBufSize = -1;
  uint32_t m_dwRemoteAddr = 0xFFFFFFFF;
  int m_nRemotePort = -1;
  ISocketEvents* m_pEvents = nullptr;
  std::atomic<SocketState> m_state{kSocketNotConnected};
};

}  // namespace net

class CTCPSocket : public net::CSocket {
 public:
  static constexpr int kRecvBufferSize = 8192;
  static constexpr uint32_t kDefaultSendTimeoutMs = 10000;
  // A peer gone without a word (a half-open link) ends the connection at the socket: sent data
  // (a heart-beat) unacknowledged this long, or an idle link whose keep-alive probes go
  // unanswered. Three of the client's heart-beat intervals.
  static constexpr int kUnacknowledgedLimitS = 30;
  static constexpr int kKeepAliveIdleS = 10;
  static constexpr int kKeepAliveIntervalS = 10;
  static constexpr int kKeepAliveProbes = 3;

  CTCPSocket() = default;
  ~CTCPSocket() override;

  int Run() override { return ReceiveLoop(); }
  bool Create(int localPort) override;
  bool Connect(const char* host, int port, bool noThread = false) override;
  void Close() override;
  int Send(const char* data, int len) override { return SendAll(data, len); }
  // Byte count; 0 nothing this time, -1 end the loop, -2 peer closed, -3 buffer shortage.
  int Recv(char* buffer, int size) override;
  int GetLastError() override { return m_nLastError.load(); }
  void SetNonBlocking(bool nonBlocking) override { m_bNonBlocking = nonBlocking; }

  virtual int SaveLastError();
  virtual void EnsureCreated();
  void ApplyBlockingMode();

  // Ends a live connection as a drop would (UI thread): the receive thread sees the end and reports
  // it, so the owner's reconnect road takes over.
  void Drop();

  // How long one blocking send may wait for room before the connection counts as dropped.
  void SetSendTimeout(uint32_t ms) { m_dwSendTimeoutMs = ms; }

  // Resolves a dotted address or a host name to an IPv4 address in network order.
  static bool ResolveHost(const char* host, uint32_t* address);

 private:
  int ReceiveLoop();
  int SendAll(const char* data, int len);
  void WatchForHalfOpenLink();

  std::atomic<int> m_nLastError{0};
  bool m_bNonBlocking = false;
  uint8_t m_byNoBufRun = 0;
  bool m_bConnectErrorLogged = false;  // the connect-error line is written once an attempt (socket)
  uint32_t m_dwSendTimeoutMs = kDefaultSendTimeoutMs;
};

// Starts WinSock asking for version 2.0; false when it fails or the system offers less than 2.
bool InitWinsock();
void CleanupWinsock();
