// The channel connection service: the server list, connecting one server after the other, the media
// login, the receive queue and reassembly of received frames, and the one send entry point.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/Singleton.h"
#include "orvanta/Net/FrameAllocator.h"
#include "orvanta/Net/NetConnector.h"
#include "orvanta/Net/StreamQueue.h"
#include "orvanta/Net/TCPSocket.h"
#include "platform/mfc/cstring.h"
#include "platform/win/types.h"

namespace google::protobuf {
class MessageLite;
}

// Takes the drained payloads in place of DispatchNetMessage (the benchmark measures the drain alone).
using NetMessageHandler = std::function<void(const char* data, int len)>;

class CClientNetService : public Singleton<CClientNetService>, public INetServiceEvent {
 public:
  static constexpr uint32_t kMaxMessageSize = 0xFFFC;    // the largest payload a sender serialises
  static constexpr uint32_t kMaxPendingBytes = 0x10000;  // unconsumed bytes that end the connection
  static constexpr uint32_t kInitialReassemblyCapacity = 4096;
  static constexpr uint32_t kInitialSendCapacity = 2048;

  CClientNetService();
  ~CClientNetService() override;

  // Sends one payload in one frame; true only when the whole frame was written.
  virtual bool Send(const void* data, uint32_t len);
  // Queues one payload as if received, without notifying the main window.
  virtual void PushReceivedData(const void* data, uint32_t len);

  // Addresses joined by ':' and decimal ports joined by ':', in the same order. Ends the connection
  // and starts over at the list's first server, without connecting.
  void SetServerList(const char* addresses, const char* ports);
  // Connects to the next usable server of the list; false when none is left. Takes the main
  // window as the one told of received data.
  bool ConnectNextServer();
  // Stops the connection and its receive thread; queued payloads stay queued.
  void Disconnect();

  SocketState GetSocketState() const { return m_connector.GetSocket().GetState(); }
  CNetConnector& GetConnector() { return m_connector; }
  const std::vector<std::string>& GetServerAddresses() const { return m_vecAddresses; }
  const std::vector<int>& GetServerPorts() const { return m_vecPorts; }

  // Serialises `message` and sends it; false (with a log line) when it cannot be serialised within
  // the protocol's limit or the send fails.
  bool SendProtoMessage(const google::protobuf::MessageLite& message);

  // INetServiceEvent: a first connect or a reconnect logs in; a failed first connect moves on.
  void OnConnected() override;
  void OnConnectFailed() override;
  void OnReconnected() override { OnConnected(); }

  // Tells the user of a failure the program cannot go on from, then ends the program.
  virtual void ShowErrorAndQuit(const CString& text);

  // Receive side (receive thread): cuts frames out of `data` appended to what is held.
  int OnDataReceived(const char* data, int len);
  // Send side (UI thread): the frame buffer is reused and never shrunk.
  int WriteFrame(const void* data, uint32_t len, CTCPSocket& socket);
  CSafeStreamQueue& GetReceiveQueue() { return m_receiveQueue; }
  // The window the receive thread posts its notices to (UI thread); null posts nothing.
  void SetNotifyWindow(HWND hwnd) { m_hNotifyWnd = hwnd; }

  void SetMessageHandler(NetMessageHandler handler) { m_messageHandler = std::move(handler); }
  const NetMessageHandler& GetMessageHandler() const { return m_messageHandler; }

 private:
  CNetConnector m_connector;
  CSafeStreamQueue m_receiveQueue;
  std::vector<std::string> m_vecAddresses;
  std::vector<int> m_vecPorts;
  uint32_t m_nNextServer = 0;
  std::vector<uint8_t> m_reassembly;  // receive thread only while it runs
  std::vector<uint8_t> m_sendBuffer;
  // A handle, not the frame: the frame is a UI-thread object that deletes itself.
  std::atomic<HWND> m_hNotifyWnd{nullptr};
  NetMessageHandler m_messageHandler;
};

// The socket's receive callback (receive thread), `user` being the service: 0 to go on, -1 to end
// the connection.
int OnNetDataReceived(void* user, const char* data, int len);
// Dispatches every queued payload on the UI thread.
void DrainReceiveQueue();
// Hands one payload to the handler of its message id (UI thread), only while the room window exists
// with its window; the handlers the dispatcher holds itself are in NetDispatch.h.
void DispatchNetMessage(const char* data, int len);
// The media login reply (id 4098).
void OnReturnLoginMedia(const char* data, int len);

// Server lists as the room window hands them over.
std::vector<std::string> SplitServerAddresses(const char* text);
std::vector<int> ParsePortList(const char* text);
