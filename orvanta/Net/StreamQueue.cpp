/*
 * Keeps records in arrival order in a ring buffer, with a list of pointers into it. Alloc finds a
 * place or grows the buffer, Pop frees the oldest place, and HandOver passes buffer and list on
 * without copying bytes. The locked variant wraps these steps in one mutex and counts each
 * removal, which is what a writer waiting for room watches.
 */
#include "orvanta/Net/StreamQueue.h"

#include <algorithm>
#include <cstring>

#include "orvanta/Net/FrameAllocator.h"
#include "orvanta/app/core/LogFile.h"

CStreamQueue::Buffer CStreamQueue::Allocate(uint32_t size, const char* where) {
  Buffer b(static_cast<uint8_t*>(std::malloc(size)));
  if (!b) WriteLog("[%s] 内存分配失败 size = %d\n", where, static_cast<int>(size));
  return b;
}

CStreamQueue::CStreamQueue() : m_dwCapacity(kDefaultCapacity), m_dwGrowStep(kDefaultCapacity) {
  m_pBuffer = Allocate(kDefaultCapacity, "CStreamQueue::CStreamQueue");
  // Capacity 0 without a buffer keeps the state consistent: the next Alloc finds no place and
  // tries to allocate again.
  if (!m_pBuffer) m_dwCapacity = 0;
}

CStreamQueue::CStreamQueue(std::nullptr_t) {}

void CStreamQueue::Init() {
  // The records point into the buffer, so they go before it is freed.
  DropAll();
  m_pBuffer.reset();
  m_dwCapacity = kSmallCapacity;
  m_dwGrowStep = kSmallCapacity;
  m_pBuffer = Allocate(kSmallCapacity, "CStreamQueue::Init");
  if (!m_pBuffer) m_dwCapacity = 0;
}

void CStreamQueue::SetLimit(uint32_t bytes) {
  m_dwLimit = bytes;
  if (bytes && m_dwCapacity > bytes && Empty()) Resize(bytes);
}

// A record is never split across the end. With capacity 100, read 40 and write 90, 20 bytes do not
// fit in the tail of 10 and go to 0. Another 20 then go to 20, making write equal read: the ring
// is full.
int64_t CStreamQueue::PlaceFor(uint32_t len) const {
  if (!m_pBuffer) return -1;
  if (m_nBeforeWrap > 0) return m_dwRead - m_dwWrite >= len ? int64_t{m_dwWrite} : -1;
  if (m_dwCapacity - m_dwWrite >= len) return m_dwWrite;
  return m_dwRead >= len ? 0 : -1;  // the tail stays empty for this lap
}

uint8_t* CStreamQueue::Alloc(uint32_t len, uint32_t serial) {
  if (m_dwLimit && m_qwCounted + len + kRecordCost > m_dwLimit) return nullptr;
  int64_t at = PlaceFor(len);
  if (at < 0) {
    // Grows by the step or by the record, whichever is larger: from 8192 with a step of 8192, 100
    // bytes lead to 16384 and 10000 bytes to 18192.
    uint64_t grown = uint64_t{m_dwCapacity} + std::max(len, m_dwGrowStep);
    if (m_dwLimit) grown = std::min<uint64_t>(grown, m_dwLimit);
    if (grown <= m_dwCapacity && m_pBuffer) return nullptr;  // at the limit: the reader makes room
    if (grown > UINT32_MAX || !Resize(static_cast<uint32_t>(grown))) return nullptr;
    at = PlaceFor(len);
    if (at < 0) return nullptr;
  }
  // A place other than the write offset means the writer has just wrapped; all records queued so
  // far belong to the old lap. This must be counted before the new one is added.
  if (m_nBeforeWrap == 0 && at != m_dwWrite) m_nBeforeWrap = m_records.size();
  uint8_t* p = m_pBuffer.get() + at;
  m_dwWrite = static_cast<uint32_t>(at) + len;
  m_records.push_back(Record{p, len, serial});
  m_qwCounted += uint64_t{len} + kRecordCost;
  return p;
}

// The bytes stay in the buffer but their place is free again, so `out.pData` holds only until the
// next Alloc or Resize.
int CStreamQueue::Pop(Record& out) {
  if (m_records.empty()) return 1;
  out = m_records.front();
  m_records.pop_front();
  m_qwCounted -= uint64_t{out.dwLen} + kRecordCost;
  if (m_nBeforeWrap > 0) --m_nBeforeWrap;
  if (m_records.empty()) {
    m_dwRead = m_dwWrite = 0;
  } else {
    m_dwRead = OffsetOf(m_records.front());  // back to 0 once the old lap is read
  }
  return 0;
}

// Packs the records from offset 0 in order, which removes the wrap and the unused tail. Pointers
// taken earlier into the old buffer become invalid.
bool CStreamQueue::Resize(uint32_t size) {
  uint64_t total = 0;
  for (const Record& r : m_records) total += r.dwLen;
  if (total > size) {
    WriteLog("[%s] 记录共 %llu 字节，超出 size = %u\n", "CStreamQueue::Resize",
             static_cast<unsigned long long>(total), size);
    return false;
  }
  // At least one byte is requested, because malloc(0) may return null and would look like a
  // failure.
  Buffer fresh = Allocate(std::max(size, 1u), "CStreamQueue::Resize");
  if (!fresh) return false;
  uint32_t at = 0;
  for (Record& r : m_records) {
    if (r.dwLen) std::memcpy(fresh.get() + at, r.pData, r.dwLen);
    r.pData = fresh.get() + at;
    at += r.dwLen;
  }
  m_dwRead = 0;
  m_dwWrite = at;
  m_nBeforeWrap = 0;
  m_pBuffer = std::move(fresh);
  m_dwCapacity = size;
  return true;
}

// The record pointers stay valid because the buffer itself changes owner. `to` also takes the grow
// step, against which ShrinkIfGrown later measures it.
void CStreamQueue::HandOver(CStreamQueue& to) {
  Buffer spare = std::move(to.m_pBuffer);
  const uint32_t spareCapacity = to.m_dwCapacity;
  to.m_pBuffer = std::move(m_pBuffer);
  to.m_dwCapacity = m_dwCapacity;
  to.m_dwGrowStep = m_dwGrowStep;
  to.m_dwRead = m_dwRead;
  to.m_dwWrite = m_dwWrite;
  to.m_nBeforeWrap = m_nBeforeWrap;
  to.m_qwCounted = m_qwCounted;
  to.m_records.swap(m_records);
  // The swap left this queue with the empty list of `to`; the offsets and the count still have to
  // be reset.
  DropAll();
  // A spare that grew in a burst is not kept: the queue goes back to its usual size.
  if (spare && (!m_dwLimit || spareCapacity <= m_dwLimit) &&
      (!m_dwGrowStep || spareCapacity <= m_dwGrowStep)) {
    m_pBuffer = std::move(spare);
    m_dwCapacity = spareCapacity;
  } else {
    uint32_t size = m_dwGrowStep ? m_dwGrowStep : kSmallCapacity;
    if (m_dwLimit) size = std::min(size, m_dwLimit);
    m_pBuffer = Allocate(size, "CStreamQueue::HandOver");
    m_dwCapacity = m_pBuffer ? size : 0;
  }
}

void CStreamQueue::ShrinkIfGrown() {
  if (!Empty() || !m_pBuffer || m_dwCapacity <= std::max(m_dwGrowStep, kSmallCapacity)) return;
  m_pBuffer.reset();
  m_dwCapacity = 0;
}

void CStreamQueue::DropAll() {
  m_records.clear();
  m_dwRead = m_dwWrite = 0;
  m_nBeforeWrap = 0;
  m_qwCounted = 0;
}

bool CSafeStreamQueue::Push(const void* data, uint32_t len, uint32_t serial) {
  std::lock_guard<std::mutex> guard(m_lock);
  return PushLocked(data, len, serial);
}

// The caller must already hold m_lock. The mutex is not recursive, so a Writer comes here instead
// of calling the queue's own Push.
bool CSafeStreamQueue::PushLocked(const void* data, uint32_t len, uint32_t serial) {
  uint8_t* p = Alloc(len, serial);
  if (!p) return false;
  if (len) std::memcpy(p, data, len);
  return true;
}

bool CSafeStreamQueue::PopInto(FrameVector& out) {
  std::lock_guard<std::mutex> guard(m_lock);
  Record r;
  if (Pop(r) != 0) return false;
  ++m_nTakes;
  m_room.notify_all();
  if (r.dwLen == 0) return true;
  // The record is already removed, so on failure it is lost; true with an empty `out` lets the
  // caller go on to the next.
  if (!out.Grow(r.dwLen)) {
    WriteLog("[%s] 内存分配失败 size = %d\n", "CSafeStreamQueue::PopInto", static_cast<int>(r.dwLen));
    return true;
  }
  // Copied under the lock, since the writer may reuse the place as soon as it is released.
  std::memcpy(out.Data(), r.pData, r.dwLen);
  out.SetSize(r.dwLen);
  return true;
}

void CSafeStreamQueue::Clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  DropAll();
  // Clearing counts as a take, so a waiting writer sees that room was made.
  ++m_nTakes;
  m_room.notify_all();
}

void CSafeStreamQueue::StopWaiting() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_bStopWaiting = true;
  m_room.notify_all();
}

void CSafeStreamQueue::ResumeWaiting() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_bStopWaiting = false;
}

// The count is read while the lock is held, so no take is missed before the wait, and a wake-up
// without a take goes back to waiting. After StopWaiting it returns false at once.
bool CSafeStreamQueue::Writer::WaitForRoom() {
  const uint64_t takes = m_queue.m_nTakes;
  m_queue.m_room.wait(m_guard, [&] { return m_queue.m_bStopWaiting || m_queue.m_nTakes != takes; });
  return !m_queue.m_bStopWaiting;
}

CSafeStreamQueue::Fill CSafeStreamQueue::GetFill() {
  std::lock_guard<std::mutex> guard(m_lock);
  Fill f{Count(), 0, GetCapacity()};
  // Sums payload bytes only, without the cost per record or the unused tail.
  for (const Record& r : Records()) f.bytes += r.dwLen;
  return f;
}

bool CSafeStreamQueue::HasRecords() {
  std::lock_guard<std::mutex> guard(m_lock);
  return !Empty();
}

bool CSafeStreamQueue::TakeAll(CStreamQueue& batch) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (Empty()) return false;
  HandOver(batch);
  ++m_nTakes;
  m_room.notify_all();
  return true;
}
