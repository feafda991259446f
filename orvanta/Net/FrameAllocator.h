// The arena that backs the buffers of one dispatch pass on the UI thread: a 1 MiB stack that is
// rewound to a mark after each message, so dispatching costs no heap allocation. Requests that do
// not fit fall back to the heap; their owners hand them back through _free.
#pragma once

#include <cstdint>

namespace FrameAllocator {

inline constexpr uint32_t kCapacity = 0x100000;

// Allocates the block (once per process; a second call only empties the arena).
void init();
// A block of `size` bytes rounded up to 16: from the arena when it fits, else from the heap.
void* alloc(uint32_t size);
// Heap blocks are freed; arena blocks are left alone (they come back by rewinding).
void _free(void* p);
bool Owns(const void* p);

// A mark is a read of the arena's top.
uint32_t GetTop();
void Rewind(uint32_t mark);

}  // namespace FrameAllocator

// A growable byte array whose storage comes from the arena. UI thread only.
class FrameVector {
 public:
  FrameVector() = default;
  ~FrameVector() { Release(); }
  FrameVector(const FrameVector&) = delete;
  FrameVector& operator=(const FrameVector&) = delete;

  // Grows the storage to exactly `n` bytes, keeping the bytes held; never shrinks.
  bool Grow(uint32_t n);
  // Sets the length (at most the capacity).
  void SetSize(uint32_t n);
  // Gives the storage back and leaves the vector empty without storage.
  void Release();

  uint8_t* Data() const { return m_pBegin; }
  uint32_t Size() const { return static_cast<uint32_t>(m_pEnd - m_pBegin); }
  uint32_t Capacity() const { return static_cast<uint32_t>(m_pLimit - m_pBegin); }
  bool HasStorage() const { return m_pBegin != nullptr; }

 private:
  uint8_t* m_pBegin = nullptr;
  uint8_t* m_pEnd = nullptr;
  uint8_t* m_pLimit = nullptr;
};
