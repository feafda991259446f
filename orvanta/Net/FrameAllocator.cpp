/*
 * Hands out memory from one malloc'ed block by advancing g_top, and builds a growable byte vector
 * on top of it. Space returns when Rewind sets g_top back to a mark read earlier with GetTop.
 * Until init has succeeded, every request goes to the heap. FrameVector grows by taking a new
 * block and copying, so an arena block it leaves stays occupied until a rewind.
 */
#include "orvanta/Net/FrameAllocator.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "orvanta/app/core/LogFile.h"

namespace FrameAllocator {
namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

// Process-wide by design: the one arena of the UI thread.
std::unique_ptr<uint8_t, FreeDeleter> g_base;
uint32_t g_capacity = 0;
uint32_t g_top = 0;
bool g_warnOnAlloc = true;
bool g_warnOnFree = true;

}  // namespace

void init() {
  if (!g_base) g_base.reset(static_cast<uint8_t*>(std::malloc(kCapacity)));
  g_top = 0;
  if (!g_base) {
    WriteLog("[%s] 内存分配失败\n", "FrameAllocator::init");
    g_capacity = 0;
    return;
  }
  g_capacity = kCapacity;
}

void* alloc(uint32_t size) {
  // Computed in 64 bits so that a size near UINT32_MAX cannot wrap to a small block; 17 becomes
  // 32, 0 stays 0.
  const uint64_t rounded = (static_cast<uint64_t>(size) + 15) & ~uint64_t{15};
  if (g_base && g_top + rounded <= g_capacity) {
    void* p = g_base.get() + g_top;
    g_top += static_cast<uint32_t>(rounded);
    return p;
  }
  if (g_warnOnAlloc) {
    g_warnOnAlloc = false;
    WriteLog("[%s] FrameAllocator的栈不够用，使用了独立的内存分配\n", "FrameAllocator::alloc");
  }
  return std::malloc(rounded ? rounded : 16);
}

bool Owns(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return g_base && b >= g_base.get() && b < g_base.get() + g_capacity;
}

void _free(void* p) {
  if (!p || Owns(p)) return;
  if (g_warnOnFree) {
    g_warnOnFree = false;
    WriteLog("[%s] FrameAllocator的栈不够用，使用了独立的内存分配\n", "FrameAllocator::_free");
  }
  std::free(p);
}

uint32_t GetTop() {
  return g_top;
}

// Memory above the mark is handed out again by the next alloc, so nothing may still use it.
void Rewind(uint32_t mark) {
  if (mark <= g_capacity) g_top = mark;
}

}  // namespace FrameAllocator

bool FrameVector::Grow(uint32_t n) {
  if (n <= Capacity() && m_pBegin) return true;
  auto* block = static_cast<uint8_t*>(FrameAllocator::alloc(n));
  if (!block) return false;
  const uint32_t size = Size();
  if (size) std::memcpy(block, m_pBegin, size);
  FrameAllocator::_free(m_pBegin);
  m_pBegin = block;
  m_pEnd = block + size;
  m_pLimit = block + n;
  return true;
}

void FrameVector::SetSize(uint32_t n) {
  if (n <= Capacity()) m_pEnd = m_pBegin + n;
}

void FrameVector::Release() {
  FrameAllocator::_free(m_pBegin);
  m_pBegin = m_pEnd = m_pLimit = nullptr;
}
