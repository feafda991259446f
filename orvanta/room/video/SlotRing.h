// A fixed ring of slots between one writer thread and one reader thread, without a lock: a slot's
// full flag hands it over, written after its data (release) and read before it (acquire).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

struct RingSlot {
  std::vector<uint8_t> data;  // kept while the size stays the same
  uint32_t length = 0;
  int32_t width = 0;  // pictures
  int32_t height = 0;
  uint32_t readPos = 0;  // sound: bytes already played
  std::atomic<uint8_t> full{0};
};

template <uint32_t N>
class SlotRing {
 public:
  static constexpr uint32_t kSize = N;

  // Writer. A slot still full drops the item and the index stays, so the next item tries it again.
  bool Push(const uint8_t* bytes, uint32_t length, int32_t width = 0, int32_t height = 0) {
    if (!bytes) return false;
    uint32_t index = m_write.load(std::memory_order_relaxed);
    if (index >= N) index = 0;
    RingSlot& slot = m_slots[index];
    if (slot.full.load(std::memory_order_acquire)) {
      m_write.store(index, std::memory_order_relaxed);
      return false;
    }
    if (slot.data.size() != length) slot.data.assign(length, 0);
    if (length) memcpy(slot.data.data(), bytes, length);
    slot.length = length;
    slot.width = width;
    slot.height = height;
    slot.readPos = 0;
    slot.full.store(1, std::memory_order_release);
    m_write.store(index + 1, std::memory_order_relaxed);
    return true;
  }

  // Reader: the slot under the read index when it is full, else null.
  RingSlot* Front() {
    uint32_t index = m_read.load(std::memory_order_relaxed);
    if (index >= N) index = 0;
    m_read.store(index, std::memory_order_relaxed);
    RingSlot& slot = m_slots[index];
    return slot.full.load(std::memory_order_acquire) ? &slot : nullptr;
  }

  // Reader: gives the front slot back to the writer.
  void Pop() {
    uint32_t index = m_read.load(std::memory_order_relaxed);
    if (index >= N) index = 0;
    m_slots[index].readPos = 0;
    m_slots[index].full.store(0, std::memory_order_release);
    m_read.store(index + 1, std::memory_order_relaxed);
  }

  // Reader: the newest full slot, the older ones given back; null when none is full. The caller
  // pops the returned slot after use.
  RingSlot* Newest() {
    RingSlot* newest = Front();
    if (!newest) return nullptr;
    for (uint32_t i = 1; i < N; ++i) {
      const uint32_t next = (m_read.load(std::memory_order_relaxed) + 1) % N;
      if (!m_slots[next].full.load(std::memory_order_acquire)) break;
      Pop();
      newest = Front();
    }
    return newest;
  }

  // Only while neither side runs: every slot empty, both indices 0; the buffers stay.
  void Reset() {
    for (RingSlot& slot : m_slots) {
      slot.readPos = 0;
      slot.full.store(0, std::memory_order_release);
    }
    m_write.store(0, std::memory_order_relaxed);
    m_read.store(0, std::memory_order_relaxed);
  }

  // Frees the buffers; only while neither side runs.
  void Free() {
    Reset();
    for (RingSlot& slot : m_slots) {
      std::vector<uint8_t>().swap(slot.data);
      slot.length = 0;
    }
  }

  const RingSlot& slot(uint32_t i) const { return m_slots[i]; }
  uint32_t writeIndex() const { return m_write.load(std::memory_order_relaxed); }
  uint32_t readIndex() const { return m_read.load(std::memory_order_relaxed); }

 private:
  RingSlot m_slots[N];
  std::atomic<uint32_t> m_write{0};
  std::atomic<uint32_t> m_read{0};
};

using VideoFrameRingType = SlotRing<30>;
using AudioPcmRingType = SlotRing<20>;

// The process's two rings: pictures for the video view, sound for the audio output.
VideoFrameRingType& VideoFrameRing();
AudioPcmRingType& AudioPcmRing();
