// The channel connection service. (Placeholder until the connection layer lands: it never
// connects and its socket reads as not connected.)
#pragma once

#include <cstdint>

#include "common/Singleton.h"

enum SocketState : uint32_t { kSocketNotConnected = 0, kSocketConnected = 2, kSocketClosed = 3 };
enum ConnectorState : uint32_t { kConnectorNormal = 0, kConnectorReconnecting = 1, kConnectorExhausted = 3 };

class CNetConnector {
 public:
  ConnectorState GetState() const { return m_state; }
  void Reconnect() {}

 private:
  ConnectorState m_state = kConnectorNormal;
};

class CClientNetService : public Singleton<CClientNetService> {
 public:
  CClientNetService() = default;
  ~CClientNetService() override = default;

  virtual bool Send(const void* data, uint32_t len);
  void Disconnect() {}
  SocketState GetSocketState() const { return kSocketNotConnected; }
  CNetConnector& GetConnector() { return m_connector; }

 private:
  CNetConnector m_connector;
};

// Drains the receive queue on the UI thread and dispatches each message.
void DrainReceiveQueue();

// Starts the socket layer (version 2.0); false when it cannot.
bool InitWinsock();
void CleanupWinsock();
