#include "orvanta/Net/StreamQueue.h"

#include <algorithm>
#include <cstring>

#include "orvanta/Net/FrameAllocator.h"
#include "orvanta/app/LogFile.h"

CStreamQueue::Buffer CStreamQueue::Allocate(uint32_t size, const char* where) {
  Buffer b(static_cast<uint8_t*>(std::malloc(size)));
  if (!b) WriteLog("[%s] 内存分配失败 size = %d\n", where, static_cast<int>(size));
  return b;
}

CStreamQueue::CStreamQueue() : m_dwCapacity(kDefaultCapacity), m_dwGrowStep(kDefaultCapacity) {
  m_pBuffer = Allocate(kDefaultCapacity, "CStreamQueue::CStreamQueue");
  if (!m_pBuffer) m_dwCapacity = 0;
}

CStreamQueue::CStreamQueue(std::nullptr_t) {}

void CStreamQueue::Init() {
  m_pBuffer.reset();
  m_dwCapacity = kSmallCapacity;
  m_dwGrowStep = kSmallCapacity;
  m_dwRead = m_dwWrite = 0;
  m_pBuffer = Allocate(kSmallCapacity, "CStreamQueue::Init");
  if (!m_pBuffer) m_dwCapacity = 0;
}

bool CStreamQueue::HasRoomFor(uint32_t len) const {
  const uint32_t r = m_dwRead, w = m_dwWrite, c = m_dwCapacity;
  if (!m_pBuffer) return false;
  if (w == r && r != 0) return false;  // wrapped and caught up with the reader
  if (w == c && r == 0) return false;
  if (w < r && r - w < len) return false;
  if (w >= r && c - w < len && r < len) return false;
  return true;
}

uint8_t* CStreamQueue::Alloc(uint32_t len) {
  if (!HasRoomFor(len)) {
    const uint64_t grown = uint64_t{m_dwCapacity} + std::max(len, m_dwGrowStep);
    if (grown > UINT32_MAX || !Resize(static_cast<uint32_t>(grown))) return nullptr;
  }
  if (m_dwWrite >= m_dwRead && m_dwCapacity - m_dwWrite < len) m_dwWrite = 0;
  uint8_t* p = m_pBuffer.get() + m_dwWrite;
  m_dwWrite += len;
  m_records.push_back(Record{p, len});
  return p;
}

int CStreamQueue::Pop(Record& out) {
  if (m_records.empty()) return 1;
  out = m_records.front();
  m_records.pop_front();
  m_dwRead += out.dwLen;
  if (m_dwRead == m_dwWrite) m_dwRead = m_dwWrite = 0;
  if (m_records.empty()) {
    m_dwRead = m_dwWrite = 0;
  } else if (m_records.front().pData != m_pBuffer.get() + m_dwRead) {
    m_dwRead = 0;  // the writer had wrapped
  }
  return 0;
}

bool CStreamQueue::Resize(uint32_t size) {
  Buffer fresh = Allocate(size, "CStreamQueue::Resize");
  if (!fresh) return false;
  uint32_t at = 0;
  for (Record& r : m_records) {
    if (r.dwLen) std::memcpy(fresh.get() + at, r.pData, r.dwLen);
    r.pData = fresh.get() + at;
    at += r.dwLen;
  }
  m_dwRead = 0;
  m_dwWrite = at;
  m_pBuffer = std::move(fresh);
  m_dwCapacity = size;
  return true;
}

void CStreamQueue::DropAll() {
  m_records.clear();
  m_dwRead = m_dwWrite = 0;
}

bool CSafeStreamQueue::Push(const void* data, uint32_t len) {
  std::lock_guard<std::mutex> guard(m_lock);
  uint8_t* p = Alloc(len);
  if (!p) return false;
  if (len) std::memcpy(p, data, len);
  return true;
}

bool CSafeStreamQueue::PopInto(FrameVector& out) {
  std::lock_guard<std::mutex> guard(m_lock);
  Record r;
  if (Pop(r) != 0) return false;
  if (r.dwLen == 0) return true;
  if (!out.Grow(r.dwLen)) {
    WriteLog("[%s] 内存分配失败 size = %d\n", "CSafeStreamQueue::PopInto", static_cast<int>(r.dwLen));
    return true;
  }
  std::memcpy(out.Data(), r.pData, r.dwLen);
  out.SetSize(r.dwLen);
  return true;
}

void CSafeStreamQueue::Clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  DropAll();
}
