/*
 * Drives a non-blocking connect with thread timers and limits how often a lost connection is
 * retried. StartConnect arms a timeout and a poll timer; the polls or the timeout lead to
 * OnConnectSuccess or OnConnectFailure, which stop both and then tell m_pSink. Reconnect takes the
 * same path but spends one attempt of a budget, refilled by a successful ordinary connect or by
 * the budget timer. The callbacks run only while the thread dispatches messages.
 */
#include "orvanta/Net/NetConnector.h"

#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/core/LogFile.h"
#include "platform/win/window.h"

namespace {

// The timer procedures carry no user pointer; the connector is the network service's.
CNetConnector* ServiceConnector() {
  CClientNetService* service = CClientNetService::GetInstance();
  return service ? &service->GetConnector() : nullptr;
}

}  // namespace

CNetConnector::CNetConnector(ISocketEvents* events) : m_pSocket(std::make_unique<CTCPSocket>()) {
  m_pSocket->SetEvents(events);
}

CNetConnector::~CNetConnector() {
  // Stop ends only the two connect timers, so the budget and spacing timers are killed separately.
  if (m_nBudgetTimer) KillTimer(nullptr, m_nBudgetTimer);
  m_nBudgetTimer = 0;
  StopSpacing();
  Stop();
}

void CNetConnector::Stop() {
  KillConnectTimers();
  m_pSocket->SetNonBlocking(false);
  m_pSocket->Close();
  m_link = LinkState::kIdle;
}

// Unlike Stop, this leaves the socket open.
void CNetConnector::OnLost() {
  KillConnectTimers();
  m_pSocket->SetNonBlocking(false);
  m_link = LinkState::kDraining;
}

void CNetConnector::KillConnectTimers() {
  if (m_nTimeoutTimer) KillTimer(nullptr, m_nTimeoutTimer);
  if (m_nPollTimer) KillTimer(nullptr, m_nPollTimer);
  m_nTimeoutTimer = m_nPollTimer = 0;
}

// Reconnect has already deducted the attempt, so 0 means the last one has just ended; even if it
// succeeded, the state is exhausted until the budget returns.
void CNetConnector::LeaveReconnecting() {
  m_state = m_byAttemptsLeft > 0 ? kConnectorNormal : kConnectorExhausted;
}

void CNetConnector::StartConnect(uint32_t timeoutMs) {
  // An ordinary connect begun during a reconnect replaces it, and its outcome is then reported as
  // an ordinary one.
  if (m_state == kConnectorReconnecting) LeaveReconnecting();
  Stop();
  m_link = LinkState::kConnecting;
  m_pSocket->SetNonBlocking(true);
  // Without a window, SetTimer picks the id itself, so the returned value is the one KillTimer
  // needs.
  m_nTimeoutTimer = SetTimer(nullptr, 0, timeoutMs, &CNetConnector::OnConnectTimeout);
  m_nPollTimer = SetTimer(nullptr, 0, kPollIntervalMs, &CNetConnector::OnConnectPoll);
}

bool CNetConnector::IsConnectedTo(const char* host, int port) {
  uint32_t address = 0;
  return m_pSocket->GetState() == kSocketConnected && CTCPSocket::ResolveHost(host, &address) &&
         address == m_pSocket->GetRemoteAddress() && port == m_pSocket->GetRemotePort();
}

bool CNetConnector::Connect(const char* host, int port) {
  if (IsConnectedTo(host, port)) return true;
  m_strLastHost = host ? host : "";
  m_nLastPort = port;
  return m_pSocket->Connect(m_strLastHost.c_str(), port);
}

bool CNetConnector::RetryConnect() {
  if (IsConnectedTo(m_strLastHost.c_str(), m_nLastPort)) return true;
  return m_pSocket->Connect(m_strLastHost.c_str(), m_nLastPort);
}

void CNetConnector::PollConnect() {
  enum class Outcome { kPending, kConnected, kFailed } outcome;
  if (RetryConnect()) {
    // A true result may also mean the attempt is still under way, so the socket's state decides.
    outcome = m_pSocket->GetState() == kSocketConnected ? Outcome::kConnected : Outcome::kPending;
  } else {
    const int error = m_pSocket->GetLastError();
    switch (error) {
      // Repeating connect on a socket that is still connecting gives one of these codes; if that
      // never changes, the timeout timer ends the attempt.
      case winsock::WSAEINVAL:
      case winsock::WSAEWOULDBLOCK:
      case winsock::WSAEALREADY: outcome = Outcome::kPending; break;
      case winsock::WSAEISCONN:
        outcome = m_pSocket->GetState() == kSocketConnected ? Outcome::kConnected : Outcome::kPending;
        break;
      default:
        WriteLog("connected failed, error code: %d.\n", error);
        outcome = Outcome::kFailed;
        break;
    }
  }
  if (outcome == Outcome::kConnected) {
    WriteLog("asyn connect success!\n");
    OnConnectSuccess();
  } else if (outcome == Outcome::kFailed) {
    WriteLog("asyn connect fail！\n");
    OnConnectFailure();
  }
}

void CNetConnector::OnConnectFailure() {
  ++m_dwConsecutiveFailures;
  KillConnectTimers();
  m_pSocket->SetNonBlocking(false);
  if (m_state == kConnectorReconnecting) {
    LeaveReconnecting();
    if (m_state == kConnectorNormal) {
      // An outage of a moment is ridden out rather than the whole budget spent at once.
      m_link = LinkState::kWaitingToRetry;
      // While this timer is set Reconnect returns at once, which keeps the next attempt from
      // starting early.
      if (!m_nSpacingTimer)
        m_nSpacingTimer = SetTimer(nullptr, 0, kReconnectSpacingMs, &CNetConnector::OnReconnectSpacing);
    } else {
      m_link = LinkState::kGivenUp;
    }
    if (m_pSink) m_pSink->OnReconnectFailed();
  } else {
    m_link = LinkState::kIdle;
    if (m_pSink) m_pSink->OnConnectFailed();
  }
}

void CNetConnector::OnConnectSuccess() {
  m_dwConsecutiveFailures = 0;
  // A spacing timer left running would make Reconnect ignore a loss that follows soon after.
  StopSpacing();
  KillConnectTimers();
  m_pSocket->SetNonBlocking(false);
  m_link = LinkState::kConnected;
  // A successful reconnect does not refill the budget, so a link that keeps dropping still runs
  // out of attempts.
  if (m_state == kConnectorReconnecting) {
    LeaveReconnecting();
    if (m_pSink) m_pSink->OnReconnected();
  } else {
    m_byAttemptsLeft = kReconnectBudget;
    m_state = kConnectorNormal;
    if (m_pSink) m_pSink->OnConnected();
  }
}

void CNetConnector::Reconnect() {
  if (m_state == kConnectorExhausted) {
    m_link = LinkState::kGivenUp;
    return;
  }
  if (m_state == kConnectorReconnecting || m_nSpacingTimer) return;
  WriteLog("*************************准备重连*************************\n");
  StartConnect(kReconnectTimeoutMs);
  const std::string host = m_strLastHost;
  Connect(host.c_str(), m_nLastPort);
  // Set after StartConnect, which would otherwise take the state for an older reconnect and leave
  // it.
  m_state = kConnectorReconnecting;
  // With 1 attempt left this gives 0; if it fails, the link becomes kGivenUp and the next
  // Reconnect stops at the first check.
  if (m_byAttemptsLeft > 0) --m_byAttemptsLeft;
  // Restarted at each attempt, so the window runs from the latest one.
  if (m_nBudgetTimer) KillTimer(nullptr, m_nBudgetTimer);
  m_nBudgetTimer = SetTimer(nullptr, 0, kBudgetWindowMs, &CNetConnector::OnReconnectBudgetReset);
}

void CNetConnector::OnBudgetReset() {
  if (m_nBudgetTimer) KillTimer(nullptr, m_nBudgetTimer);
  m_nBudgetTimer = 0;
  m_byAttemptsLeft = kReconnectBudget;
  if (m_state == kConnectorExhausted) m_state = kConnectorNormal;
  // A loss not yet acted on when the budget comes back (the UI held in a modal loop) is retried.
  if (m_link == LinkState::kGivenUp) m_link = LinkState::kDraining;
}

void CNetConnector::StopSpacing() {
  if (m_nSpacingTimer) KillTimer(nullptr, m_nSpacingTimer);
  m_nSpacingTimer = 0;
}

void CNetConnector::OnSpacingOver() {
  // Cleared before the sink is told, since Reconnect called from OnRetryDue would return while the
  // timer id is set.
  StopSpacing();
  // A connect the program started meanwhile (another server) leaves nothing to retry.
  if (m_link == LinkState::kWaitingToRetry && m_pSink) m_pSink->OnRetryDue();
}

void CNetConnector::OnReconnectSpacing(HWND, UINT, UINT_PTR, DWORD) {
  if (CNetConnector* c = ServiceConnector()) c->OnSpacingOver();
}

void CNetConnector::OnConnectTimeout(HWND, UINT, UINT_PTR, DWORD) {
  if (CNetConnector* c = ServiceConnector()) c->OnConnectFailure();
}

void CNetConnector::OnConnectPoll(HWND, UINT, UINT_PTR, DWORD) {
  if (CNetConnector* c = ServiceConnector()) c->PollConnect();
}

void CNetConnector::OnReconnectBudgetReset(HWND, UINT, UINT_PTR, DWORD) {
  if (CNetConnector* c = ServiceConnector()) c->OnBudgetReset();
}
