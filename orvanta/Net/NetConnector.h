// Drives the channel socket through a non-blocking connect polled by thread timers, keeps the
// connection's state and the reconnect budget, and spaces the reconnects. Reports outcomes to the
// network service through INetServiceEvent. UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "orvanta/Net/TCPSocket.h"
#include "platform/mfc/cstring.h"
#include "platform/win/types.h"

// The reconnect budget's state: 0 normal, 1 reconnecting, 3 exhausted (the budget is used up).
enum ConnectorState : uint32_t { kConnectorNormal = 0, kConnectorReconnecting = 1, kConnectorExhausted = 3 };

// Where the channel connection stands (docs/ARCHITECTURE.md draws the moves between them).
enum class LinkState : uint8_t {
  kIdle,            // nothing tried yet, or the program closed the connection itself
  kConnecting,      // an attempt runs, first or again
  kConnected,       // made; its receive thread reads
  kDraining,        // lost; what it received is handled before anything else is done about it
  kWaitingToRetry,  // a reconnect failed; the next waits for the spacing to end
  kGivenUp,         // lost with the reconnect budget spent: the program ends
};

// What the connection reports: the connector's outcomes to the network service, and the failures
// the program cannot go on from to the shell, which tells the user.
class INetServiceEvent {
 public:
  virtual ~INetServiceEvent() = default;
  virtual void OnConnected() {}
  virtual void OnConnectFailed() {}
  virtual void OnReconnected() {}
  virtual void OnReconnectFailed() {}
  // The spacing after a failed reconnect is over: the next attempt is due.
  virtual void OnRetryDue() {}
  virtual void OnFatalError(const CString& /*text*/) {}
};

class CNetConnector {
 public:
  static constexpr uint32_t kConnectTimeoutMs = 30000;
  static constexpr uint32_t kReconnectTimeoutMs = 15000;
  static constexpr uint32_t kPollIntervalMs = 10;
  static constexpr uint32_t kBudgetWindowMs = 60000;
  static constexpr uint8_t kReconnectBudget = 2;
  // After a failed reconnect the next attempt of the budget waits this long, so a short outage is
  // ridden out instead of spending the whole budget at once.
  static constexpr uint32_t kReconnectSpacingMs = 2000;

  // `events` hears of the socket's receive thread.
  explicit CNetConnector(ISocketEvents* events);
  ~CNetConnector();
  CNetConnector(const CNetConnector&) = delete;
  CNetConnector& operator=(const CNetConnector&) = delete;

  ConnectorState GetState() const { return m_state; }
  LinkState GetLinkState() const { return m_link; }
  uint8_t GetAttemptsLeft() const { return m_byAttemptsLeft; }
  uint32_t GetConsecutiveFailures() const { return m_dwConsecutiveFailures; }
  const std::string& GetLastHost() const { return m_strLastHost; }
  int GetLastPort() const { return m_nLastPort; }
  CTCPSocket& GetSocket() { return *m_pSocket; }
  const CTCPSocket& GetSocket() const { return *m_pSocket; }
  void SetEventSink(INetServiceEvent* sink) { m_pSink = sink; }

  // Closes the socket and arms the time-out and the poll for a new attempt.
  void StartConnect(uint32_t timeoutMs);
  // The program ends an attempt or a connection: no timers, the socket closed (its receive thread
  // joined) and left blocking; idle.
  void Stop();
  // The connection (or the attempt) ended without the program closing it: no more polls, and what
  // it received is drained before a reconnect is tried.
  void OnLost();
  // Starts connecting to host:port (true at once when already connected there).
  bool Connect(const char* host, int port);
  // A reconnect to the latest address, drawing on the budget; nothing while one runs or while the
  // spacing after a failed one lasts. With the budget spent the connection is given up instead.
  void Reconnect();
  void KillConnectTimers();

  // Timer work, public so the timer procedures reach it.
  void PollConnect();
  void OnConnectFailure();
  void OnConnectSuccess();
  void OnBudgetReset();
  void OnSpacingOver();

 private:
  void StopSpacing();
  bool RetryConnect();
  bool IsConnectedTo(const char* host, int port);
  void LeaveReconnecting();

  static void OnConnectTimeout(HWND, UINT, UINT_PTR, DWORD);
  static void OnConnectPoll(HWND, UINT, UINT_PTR, DWORD);
  static void OnReconnectBudgetReset(HWND, UINT, UINT_PTR, DWORD);
  static void OnReconnectSpacing(HWND, UINT, UINT_PTR, DWORD);

  UINT_PTR m_nTimeoutTimer = 0;
  UINT_PTR m_nPollTimer = 0;
  ConnectorState m_state = kConnectorNormal;
  LinkState m_link = LinkState::kIdle;
  UINT_PTR m_nBudgetTimer = 0;
  UINT_PTR m_nSpacingTimer = 0;
  uint8_t m_byAttemptsLeft = kReconnectBudget;
  uint32_t m_dwConsecutiveFailures = 0;
  INetServiceEvent* m_pSink = nullptr;
  std::string m_strLastHost;
  int m_nLastPort = 0;
  std::unique_ptr<CTCPSocket> m_pSocket;
};
