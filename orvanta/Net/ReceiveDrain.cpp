#include "orvanta/Net/ReceiveDrain.h"

#include "orvanta/Net/FrameAllocator.h"
#include "orvanta/app/core/LogFile.h"

bool CReceiveDrain::HoldsPayloads() const {
  for (const auto& b : m_batches)
    if (!b->records.Empty()) return true;
  return false;
}

CReceiveDrain::Batch* CReceiveDrain::Holding() {
  for (auto& b : m_batches)
    if (!b->records.Empty()) return b.get();
  return nullptr;
}

CReceiveDrain::Batch& CReceiveDrain::Spare() {
  // Taking hands the batch's buffer to the queue's writer, so a batch an outer handler still reads
  // from is not taken into.
  for (auto& b : m_batches)
    if (b->inUse == 0) return *b;
  m_batches.push_back(std::make_unique<Batch>());
  return *m_batches.back();
}

bool CReceiveDrain::Drain(CSafeStreamQueue& queue, const Budget& budget, Dispatch dispatch) {
  const auto started = std::chrono::steady_clock::now();
  size_t done = 0;
  for (;;) {
    Batch* batch = Holding();
    if (!batch) {
      batch = &Spare();
      if (!queue.TakeAll(batch->records)) return false;
    }
    if (budget.beforeSerial && batch->records.Front()->dwSerial == budget.beforeSerial) return true;
    // Checked after the first payload: a slice that began late still moves the queue on.
    if (done > 0 &&
        ((budget.maxMessages && done >= budget.maxMessages) ||
         (budget.maxTime.count() && std::chrono::steady_clock::now() - started >= budget.maxTime)))
      return true;
    CStreamQueue::Record r;
    batch->records.Pop(r);
    const uint32_t mark = FrameAllocator::GetTop();
    ++batch->inUse;
    if (r.dwLen) {
      m_bEmptyRun = false;
      dispatch(reinterpret_cast<const char*>(r.pData), static_cast<int>(r.dwLen));
    } else if (!m_bEmptyRun) {
      m_bEmptyRun = true;
      WriteLog("Message is NULL! size: %d\n", 0);
    }
    --batch->inUse;
    FrameAllocator::Rewind(mark);
    if (batch->inUse == 0) batch->records.ShrinkIfGrown();
    ++done;
  }
}
