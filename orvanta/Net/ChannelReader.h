// The receive side of the channel connection, on the receive thread: cuts frames out of the
// received bytes, queues their payloads for the UI thread and tells the main window. It is a part
// of the network service of its own, so the thread touches nothing a derived service adds or takes
// away while it is destroyed.
#pragma once

#include <atomic>
#include <cstdint>

#include "orvanta/Net/FrameCodec.h"
#include "orvanta/Net/StreamQueue.h"
#include "platform/win/types.h"

class CChannelReader : private CFrameCodec::Sink {
 public:
  static constexpr uint32_t kInitialReassemblyCapacity = 4096;

  explicit CChannelReader(CSafeStreamQueue& queue) : m_queue(queue) {}
  CChannelReader(const CChannelReader&) = delete;
  CChannelReader& operator=(const CChannelReader&) = delete;

  // Receive thread: cuts frames out of `data` appended to what is held; 0 goes on, -1 ends the
  // connection.
  int OnDataReceived(const char* data, int len);
  // Forgets an unfinished frame; only while no receive thread runs.
  void Clear() { m_codec.Clear(); }

  // The window told of queued payloads and heart-beats; null posts nothing.
  void SetNotifyWindow(HWND hwnd) { m_hNotifyWnd = hwnd; }
  HWND GetNotifyWindow() const { return m_hNotifyWnd.load(); }
  // While the UI is behind, its drain timer brings the slices and reads post no notices.
  void SetDrainBehind(bool behind) { m_bDrainBehind = behind; }
  void NoticeQueued();

  // Whole frames (heart-beats too) received so far.
  uint64_t FrameCount() const { return m_qwFrames.load(); }

  // The socket's callbacks, `user` being the reader.
  static int OnSocketData(void* user, const char* data, int len);
  static void OnSocketStop(void* user, bool joined);

 private:
  void OnPayload(const uint8_t* payload, uint32_t len) override;
  void OnHeartbeat() override;

  CSafeStreamQueue& m_queue;
  CFrameCodec m_codec{kInitialReassemblyCapacity};
  std::atomic<HWND> m_hNotifyWnd{nullptr};  // a handle: the frame is a UI-thread object
  std::atomic<bool> m_bDrainBehind{false};
  std::atomic<uint64_t> m_qwFrames{0};
  // Receive thread only, within one chunk.
  CSafeStreamQueue::Writer* m_writer = nullptr;
  bool m_queuedThisRead = false;
  bool m_closingDrop = false;  // this chunk's payloads are dropped since the connection closes
};
