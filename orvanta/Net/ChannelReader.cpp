#include "orvanta/Net/ChannelReader.h"

#include "orvanta/app/core/AppMessages.h"
#include "orvanta/app/core/LogFile.h"
#include "platform/win/window.h"

namespace {

// A destroyed window's handle is refused by the post, so the receive thread needs no check.
bool PostToWindow(const std::atomic<HWND>& window, UINT message) {
  HWND hwnd = window.load();
  return hwnd && PostMessageW(hwnd, message, 0, 0);
}

}  // namespace

void CChannelReader::Clear(uint32_t serial) {
  m_nSerial = serial;
  m_codec.Clear();
  m_qwFrames = 0;
  m_qwHeartbeats = 0;
  m_qwBytes = 0;
  m_bUnfinished = false;
}

CChannelReader::Progress CChannelReader::GetProgress() const {
  return Progress{m_qwFrames.load(), m_qwHeartbeats.load(), m_qwBytes.load(), m_bUnfinished.load()};
}

int CChannelReader::OnReceived(const char* data, int len) {
  if (len > 0) m_qwBytes += static_cast<uint64_t>(len);
  m_queuedThisRead = false;
  m_closingDrop = false;
  uint32_t declared = 0;
  bool sound = false;
  {
    // One lock hold for all the frames of the chunk.
    CSafeStreamQueue::Writer writer(m_queue);
    m_writer = &writer;
    sound = m_codec.Append(data, len, *this, &declared);
    m_writer = nullptr;
  }
  m_bUnfinished = m_codec.HoldsUnfinishedFrame();
  if (m_queuedThisRead) NoticeQueued();
  if (!sound) {
    WriteLog("[OnNetDataReceived] 帧长度%u超过%u字节，断开连接\n", declared, CFrameCodec::kMaxPayload);
    return -1;
  }
  return 0;
}

void CChannelReader::OnPayload(const uint8_t* payload, uint32_t len) {
  ++m_qwFrames;
  if (!m_writer) {
    if (m_queue.Push(payload, len, m_nSerial))
      m_queuedThisRead = true;
    else
      WriteLog("[OnNetDataReceived] 接收队列已满，丢弃%u字节的消息\n", len);
    return;
  }
  // A full queue holds the reader back rather than losing the payload: TCP then holds the server
  // back in turn, and the UI stays within a bounded distance of the socket.
  bool waited = false;
  while (!m_closingDrop && !m_writer->Push(payload, len, m_nSerial)) {
    if (!m_writer->HasRecords()) {
      WriteLog("[OnNetDataReceived] 消息%u字节，接收队列放不下，丢弃\n", len);
      return;
    }
    if (!waited) {
      waited = true;
      // What this chunk queued so far must reach the UI, or nobody makes room.
      if (m_queuedThisRead) NoticeQueued();
      m_queuedThisRead = false;
    }
    if (!m_writer->WaitForRoom()) {
      // The rest of the chunk goes the same way: one line for it.
      WriteLog("[OnNetDataReceived] 连接关闭，未处理的%u字节消息丢弃\n", len);
      m_closingDrop = true;
    }
  }
  if (!m_closingDrop) m_queuedThisRead = true;
}

void CChannelReader::OnHeartbeat() {
  ++m_qwFrames;
  ++m_qwHeartbeats;
  // The notice sits outside the receive queue's bound: one waiting is enough, since its handler only
  // takes it.
  if (!m_bHeartbeatNoticed.exchange(true) && !PostToWindow(m_hNotifyWnd, WM_NET_HEARTBEAT))
    m_bHeartbeatNoticed = false;
}

void CChannelReader::OnEnded() {
  // A main frame destroyed at exit refuses the post: nothing is left to reconnect for.
  HWND hwnd = m_hNotifyWnd.load();
  if (!hwnd || !PostMessageW(hwnd, WM_NET_CONNECTION_LOST, m_nSerial, 0))
    WriteLog("[CChannelReader] 连接%u已断，无窗口可通知\n", m_nSerial);
}

void CChannelReader::NoticeQueued() {
  // While the UI is behind, its timer brings the slices: a notice per read would keep a posted
  // message always waiting, and timers would never come.
  if (!m_bNoticesSuppressed.load()) PostToWindow(m_hNotifyWnd, WM_NET_DATA_QUEUED);
}
