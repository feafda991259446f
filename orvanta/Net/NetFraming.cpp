// Frames on the channel connection: a 4-byte little-endian length word (low 24 bits on receipt)
// and the payload; the payload 00 01 is the heart-beat.
#include <cstring>

#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/AppMessages.h"
#include "orvanta/app/LogFile.h"
#include "platform/win/window.h"

namespace {

// The mask clears the top byte: 05 00 00 80 reads as 5. A length therefore stays at or below
// 16,777,215.
uint32_t ReadLengthWord(const uint8_t* p) {
  return (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24) & 0xFFFFFF;
}

// The length is tested first, so a shorter payload is not read past its end. Further bytes after
// 00 01 do not change the answer.
bool IsHeartbeat(const uint8_t* payload, uint32_t len) {
  return len >= 2 && payload[0] == 0 && payload[1] == 1;
}

// A destroyed window's handle is refused by the post, so the receive thread needs no check.
void PostToWindow(const std::atomic<HWND>& window, UINT message) {
  if (HWND hwnd = window.load()) PostMessageW(hwnd, message, 0, 0);
}

}  // namespace

int OnNetDataReceived(void* user, const char* data, int len) {
  return static_cast<CClientNetService*>(user)->OnDataReceived(data, len);
}

// Bytes arrive in arbitrary pieces, so they are appended to what earlier calls left over and
// complete frames are cut from the front. Returning -1 makes the receive loop end the connection.
int CClientNetService::OnDataReceived(const char* data, int len) {
  if (len > 0) m_reassembly.insert(m_reassembly.end(), data, data + len);
  const uint8_t* base = m_reassembly.data();
  const size_t held = m_reassembly.size();
  size_t p = 0;
  bool queued = false;
  while (held - p > 4) {
    const uint32_t length = ReadLengthWord(base + p);
    // The frame is not all here yet; it stays for the next call. With 02 00 00 00 00 01 03 00 00
    // held, the first frame moves p to 6 and the last 3 bytes wait.
    if (p + 4 + length > held) break;
    const uint8_t* payload = base + p + 4;
    if (IsHeartbeat(payload, length)) {
      PostToWindow(m_hNotifyWnd, WM_NET_HEARTBEAT);
    } else if (m_receiveQueue.Push(payload, length)) {
      queued = true;
    } else {
      WriteLog("[OnNetDataReceived] 接收队列已满，丢弃%u字节的消息\n", length);
    }
    p += 4 + length;
  }
  if (held - p > kMaxPendingBytes) {
    WriteLog("[OnNetDataReceived] 未完成的帧超过%u字节（声明长度%u），断开连接\n", kMaxPendingBytes,
             ReadLengthWord(base + p));
    return -1;
  }
  m_reassembly.erase(m_reassembly.begin(), m_reassembly.begin() + static_cast<std::ptrdiff_t>(p));
  // One post covers all the payloads of this chunk, since the drain empties the queue.
  if (queued) PostToWindow(m_hNotifyWnd, WM_NET_DATA_QUEUED);
  return 0;
}

// Runs each payload through the installed handler, or through the dispatcher when there is none.
void DrainReceiveQueue() {
  CClientNetService* service = CClientNetService::GetInstance();
  if (!service) return;
  const uint32_t mark = FrameAllocator::GetTop();
  FrameVector payload;
  while (service->GetReceiveQueue().PopInto(payload)) {
    if (payload.HasStorage()) {
      const auto* data = reinterpret_cast<const char*>(payload.Data());
      const int len = static_cast<int>(payload.Size());
      if (const NetMessageHandler& receiver = service->GetMessageHandler())
        receiver(data, len);
      else
        DispatchNetMessage(data, len);
    } else {
      WriteLog("Message is NULL! size: %d\n", static_cast<int>(payload.Size()));
    }
    // The payload gives up its storage before the rewind to the mark, which also reclaims what the
    // handler took from the frame allocator.
    payload.Release();
    FrameAllocator::Rewind(mark);
  }
  payload.Release();
  FrameAllocator::Rewind(mark);
}

// Length word and payload are joined in one buffer and passed to a single Send, whose result is
// returned. A len of 300 gives 2C 01 00 00 and 304 bytes to send.
int CClientNetService::WriteFrame(const void* data, uint32_t len, CTCPSocket& socket) {
  m_sendBuffer.resize(size_t{len} + 4);
  const uint8_t word[4] = {static_cast<uint8_t>(len), static_cast<uint8_t>(len >> 8),
                           static_cast<uint8_t>(len >> 16), static_cast<uint8_t>(len >> 24)};
  std::memcpy(m_sendBuffer.data(), word, 4);
  if (len) std::memcpy(m_sendBuffer.data() + 4, data, len);
  return socket.Send(reinterpret_cast<const char*>(m_sendBuffer.data()), static_cast<int>(len + 4));
}
