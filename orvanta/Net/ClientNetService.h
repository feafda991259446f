// The channel connection service: the server list, connecting one server after the other, the media
// login, the receive queue fed from the frame codec, the message router the queue drains into, and
// the one send entry point.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/Singleton.h"
#include "orvanta/Net/ChannelReader.h"
#include "orvanta/Net/FrameAllocator.h"
#include "orvanta/Net/FrameCodec.h"
#include "orvanta/Net/LinkWatch.h"
#include "orvanta/Net/MessageRouter.h"
#include "orvanta/Net/NetConnector.h"
#include "orvanta/Net/ReceiveDrain.h"
#include "orvanta/Net/StreamQueue.h"
#include "orvanta/Net/TCPSocket.h"
#include "platform/mfc/cstring.h"
#include "platform/win/types.h"

namespace google::protobuf {
class MessageLite;
}

class CClientNetService : public Singleton<CClientNetService>, public INetServiceEvent {
 public:
  static constexpr uint32_t kMaxMessageSize = 0xFFFC;  // the largest payload a sender serialises
  static constexpr uint32_t kMaxPendingBytes = CFrameCodec::kMaxPendingBytes;
  static constexpr uint32_t kInitialSendCapacity = 2048;
  // How far the UI may fall behind the socket: past this the receive thread stops reading.
  static constexpr uint32_t kReceiveQueueLimit = 0x400000;
  // One turn of the message loop's worth of payloads, so paints, input and timers come between.
  static constexpr CReceiveDrain::Budget kDrainSlice{256, std::chrono::milliseconds(8)};
  // Heart-beat intervals a dead link is given (CLinkWatch).
  static constexpr uint32_t kDeadLinkBeats = CLinkWatch::kDeadBeats;
  // What the handlers of an older connection's payloads may send on a new one before its login
  // is written; held, then written after the login.
  static constexpr uint32_t kMaxHeldSendBytes = 0x100000;

  CClientNetService();
  ~CClientNetService() override;

  // Sends one payload in one frame; true only when the whole frame was written, or, on a
  // connection whose login is not written yet, held to follow it.
  virtual bool Send(const void* data, uint32_t len);

  // Addresses joined by ':' and decimal ports joined by ':', in the same order. Ends the connection
  // and starts over at the list's first server, without connecting.
  void SetServerList(const char* addresses, const char* ports);
  // Connects to the next usable server of the list; false when none is left. Takes the main
  // window as the one told of received data.
  bool ConnectNextServer();
  // The program closes the connection: its receive thread stopped, queued payloads stay queued,
  // held sends go, and the next connection gets a serial of its own.
  void Disconnect();
  // UI thread, handling WM_NET_CONNECTION_LOST: the connection numbered `serial` ended without
  // the program closing it. Only the current one counts; what it received is drained first.
  void OnConnectionLost(uint32_t serial);
  // The idle handler, at the top of the message loop: a lost connection's payloads are drained a
  // slice at a time, then a reconnect is tried, or the connection given up once the budget is
  // spent. Returns the state it leaves.
  LinkState ActOnLoss();
  LinkState GetLinkState() const { return m_connector.GetLinkState(); }
  // UI thread, before every heart-beat sent: drops a connection the link watch finds dead, which
  // then takes the reconnect road. True when it dropped it.
  bool DropIfDead();
  // UI thread, handling WM_NET_HEARTBEAT: the notice is taken, so the next heart-beat posts one.
  void TakeHeartbeatNotice() { m_reader.TakeHeartbeatNotice(); }
  const CChannelReader& GetReader() const { return m_reader; }

  SocketState GetSocketState() const { return m_connector.GetSocket().GetState(); }
  CNetConnector& GetConnector() { return m_connector; }
  const std::vector<std::string>& GetServerAddresses() const { return m_vecAddresses; }
  const std::vector<int>& GetServerPorts() const { return m_vecPorts; }

  // Serialises `message` and sends it; false (with a log line) when it cannot be serialised within
  // the protocol's limit or the send fails.
  bool SendProtoMessage(const google::protobuf::MessageLite& message);

  // INetServiceEvent: a first connect or a reconnect logs in, once what older connections left is
  // handled; a failed first connect moves on.
  void OnConnected() override;
  void OnConnectFailed() override;
  void OnReconnected() override { OnConnected(); }
  void OnRetryDue() override { Reconnect(); }

  // Logs a failure the program cannot go on from, hands it to the shell's sink to tell the user,
  // then ends the program.
  virtual void ShowErrorAndQuit(const CString& text);

  // Send side (UI thread): the frame buffer is reused and never shrunk.
  int WriteFrame(const void* data, uint32_t len, CTCPSocket& socket);
  CSafeStreamQueue& GetReceiveQueue() { return m_receiveQueue; }
  // UI thread: dispatches queued payloads within `budget`; true when some remain, and then a
  // notice comes again shortly (a timer, after what else waits).
  bool DrainReceived(const CReceiveDrain::Budget& budget);
  // Payloads received and not yet dispatched, queued or taken.
  bool HoldsReceived();
  // The window the receive thread posts its notices to (UI thread); null posts nothing.
  void SetNotifyWindow(HWND hwnd) { m_reader.SetNotifyWindow(hwnd); }

  // The routes of received messages; owners register while they exist.
  CMessageRouter& GetRouter() { return m_router; }

 private:
  friend class CNetTestPeer;

  // The receive thread uses the queue and the reader only; both outlive it, since the destructor
  // stops it before any member goes, and neither changes while a derived service is destroyed.
  CSafeStreamQueue m_receiveQueue;
  CChannelReader m_reader{m_receiveQueue};
  CNetConnector m_connector;
  std::vector<std::string> m_vecAddresses;
  std::vector<int> m_vecPorts;
  uint32_t m_nNextServer = 0;
  std::vector<uint8_t> m_sendBuffer;
  CMessageRouter m_router;
  CReceiveDrain m_drain;
  UINT_PTR m_nDrainTimer = 0;  // a thread timer while payloads wait for the next slice
  CLinkWatch m_linkWatch;
  // From a connection's connect until its login is written, sends wait here (framed).
  bool m_bLoginPending = false;
  std::vector<uint8_t> m_heldSends;
  uint32_t m_nHeldDropped = 0;  // sends refused once the held bytes reached their bound
  uint64_t m_nConnections = 0;  // connections made, so a login is written once per connection
  uint32_t m_nSerial = 0;       // the current connection's, as its payloads and its end carry it
  void Reconnect();
  bool HoldSend(const void* data, uint32_t len);
  void WriteHeldSends();
  void DropHeldSends();
  void StopDrainTimer();
  static void OnDrainTimer(HWND, UINT, UINT_PTR, DWORD);
};

// The shell's sink of fatal connection errors (null: logged only).
void SetNetFatalErrorSink(INetServiceEvent* sink);

// Dispatches one slice of them, for the main frame's notice; true when some remain.
bool DrainReceiveSlice();
// The media login reply (id 4098).
namespace KChannelMediaMsg {
class ReturnLoginKMedia;
}
void OnReturnLoginMedia(const KChannelMediaMsg::ReturnLoginKMedia& reply);

// Server lists as the room window hands them over.
std::vector<std::string> SplitServerAddresses(const char* text);
std::vector<int> ParsePortList(const char* text);
