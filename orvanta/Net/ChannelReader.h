// The receive side of the channel connection, on the receive thread: cuts frames out of the
// received bytes, queues their payloads for the UI thread and tells the main window. It is a part
// of the network service of its own, so the thread touches nothing a derived service adds or takes
// away while it is destroyed.
#pragma once

#include <atomic>
#include <cstdint>

#include "orvanta/Net/FrameCodec.h"
#include "orvanta/Net/StreamQueue.h"
#include "orvanta/Net/TCPSocket.h"
#include "platform/win/types.h"

class CChannelReader : public ISocketEvents, private CFrameCodec::Sink {
 public:
  static constexpr uint32_t kInitialReassemblyCapacity = 4096;

  explicit CChannelReader(CSafeStreamQueue& queue) : m_queue(queue) {}
  CChannelReader(const CChannelReader&) = delete;
  CChannelReader& operator=(const CChannelReader&) = delete;

  // What the connection has brought so far, read on the UI thread while the receive thread adds.
  struct Progress {
    uint64_t frames = 0;      // whole frames, heart-beats included
    uint64_t heartbeats = 0;  // the server's heart-beats
    uint64_t bytes = 0;       // bytes read
    bool unfinished = false;  // a frame still waiting for bytes is held
  };

  // ISocketEvents. Receive thread: cuts frames out of `data` appended to what is held; 0 goes on,
  // -1 ends the connection.
  int OnReceived(const char* data, int len) override;
  // A reader waiting for room in the queue gives up, until the thread is gone.
  void OnStopping() override { m_queue.StopWaiting(); }
  void OnStopped() override { m_queue.ResumeWaiting(); }
  // Posts WM_NET_CONNECTION_LOST with the connection's serial.
  void OnEnded() override;
  // Forgets an unfinished frame and starts the progress of the connection numbered `serial`; only
  // while no receive thread runs.
  void Clear(uint32_t serial);
  uint32_t GetSerial() const { return m_nSerial; }

  // The window told of queued payloads and heart-beats; null posts nothing.
  void SetNotifyWindow(HWND hwnd) {
    m_hNotifyWnd = hwnd;
    m_bHeartbeatNoticed = false;  // a notice posted to another window is never handled here
  }
  HWND GetNotifyWindow() const { return m_hNotifyWnd.load(); }
  // While the UI is behind, its drain timer brings the slices and reads post no notices of queued
  // payloads.
  void SuppressQueuedNotices(bool suppress) { m_bNoticesSuppressed = suppress; }
  void NoticeQueued();

  Progress GetProgress() const;
  // UI thread, once the heart-beat notice is handled: the next heart-beat posts one again. At most
  // one notice waits, however many heart-beats come while the UI is busy.
  void TakeHeartbeatNotice() { m_bHeartbeatNoticed = false; }

 private:
  void OnPayload(const uint8_t* payload, uint32_t len) override;
  void OnHeartbeat() override;

  CSafeStreamQueue& m_queue;
  uint32_t m_nSerial = 0;  // the connection read for; set while no receive thread runs
  CFrameCodec m_codec{kInitialReassemblyCapacity};
  std::atomic<HWND> m_hNotifyWnd{nullptr};  // a handle: the frame is a UI-thread object
  std::atomic<bool> m_bNoticesSuppressed{false};
  std::atomic<uint64_t> m_qwFrames{0};
  std::atomic<uint64_t> m_qwHeartbeats{0};
  std::atomic<uint64_t> m_qwBytes{0};
  std::atomic<bool> m_bUnfinished{false};
  std::atomic<bool> m_bHeartbeatNoticed{false};  // a WM_NET_HEARTBEAT is posted and not yet handled
  // Receive thread only, within one chunk.
  CSafeStreamQueue::Writer* m_writer = nullptr;
  bool m_queuedThisRead = false;
  bool m_closingDrop = false;  // this chunk's payloads are dropped since the connection closes
};
