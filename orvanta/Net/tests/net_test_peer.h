// The network service's entry points that only tests, fuzzers and benchmarks use: bytes fed as the
// receive thread would feed them, payloads queued as if received, the queue popped a record at a
// time and every queued payload dispatched at once. None of them belongs on the UI thread of the
// program: a feed waits for room in a full queue, which only the UI thread makes.
#pragma once

#include <cstdint>

#include "orvanta/Net/ClientNetService.h"
#include "orvanta/Net/FrameAllocator.h"
#include "orvanta/Net/StreamQueue.h"
#include "orvanta/app/core/LogFile.h"

class CNetTestPeer {
 public:
  // Cuts frames out of `data` as the receive thread does: 0 goes on, -1 ends the connection.
  static int Feed(CClientNetService& service, const char* data, int len) {
    return service.m_reader.OnReceived(data, len);
  }

  // Queues one payload as if received, without a notice to the main window.
  static void Push(CClientNetService& service, const void* data, uint32_t len) {
    if (!service.m_receiveQueue.Push(data, len, service.m_reader.GetSerial()))
      WriteLog("[CNetTestPeer::Push] 接收队列已满，丢弃%u字节的消息\n", len);
  }

  // Pops the oldest record into `out` (passed empty); false when the queue is empty.
  static bool PopInto(CSafeStreamQueue& queue, FrameVector& out) { return queue.PopInto(out); }

  // Dispatches every queued payload, as notices of the main frame would one slice at a time.
  static void DrainAll() {
    if (CClientNetService* service = CClientNetService::GetInstance()) service->DrainReceived({});
  }
};
