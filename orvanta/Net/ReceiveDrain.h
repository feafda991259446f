// Hands received payloads from the receive queue to the dispatcher on the UI thread, a slice at a
// time, in the order they arrived, also when a handler's modal loop drains again inside a slice.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "orvanta/Net/StreamQueue.h"

class CReceiveDrain {
 public:
  // How much one slice may do; 0 sets no limit.
  struct Budget {
    size_t maxMessages = 0;
    std::chrono::milliseconds maxTime{0};
    uint32_t beforeSerial = 0;  // stops at the first payload of this connection, before it
  };
  using Dispatch = void (*)(const char* data, int len);

  // Dispatches queued payloads until none is left or the budget is spent, at least one when any
  // is there unless it is of the connection the budget stops at; true when some remain.
  bool Drain(CSafeStreamQueue& queue, const Budget& budget, Dispatch dispatch);
  // Payloads taken from the queue and not yet dispatched.
  bool HoldsPayloads() const;

 private:
  // Payloads taken from the queue in one go, read in place. At most one batch holds payloads: a new
  // one is taken only once they are all dispatched. A batch whose buffer grew in a burst gives it
  // back once read.
  struct Batch {
    CStreamQueue records{nullptr};
    int inUse = 0;  // handlers running on one of its payloads: its buffer must not go back
  };
  Batch* Holding();
  Batch& Spare();

  std::vector<std::unique_ptr<Batch>> m_batches;
  bool m_bEmptyRun = false;  // the last payload had no bytes: a run of them logs one line
};
