// The channel's framing: a 4-byte little-endian length word (low 24 bits on receipt) and the
// payload; the payload 00 01 is the heart-beat. Bytes in, whole payloads out, and frames written for
// sending; no sockets, no windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CFrameCodec {
 public:
  // The largest frame, header included, a channel peer sends: a length word claiming more ends
  // the connection as soon as it is read, however the bytes arrive. So no more than this is ever
  // held without a whole frame.
  static constexpr uint32_t kMaxPendingBytes = 0x10000;
  static constexpr uint32_t kMaxPayload = kMaxPendingBytes - 4;

  struct Sink {
    virtual ~Sink() = default;
    virtual void OnPayload(const uint8_t* payload, uint32_t len) = 0;
    virtual void OnHeartbeat() = 0;
  };

  explicit CFrameCodec(size_t initialCapacity = 4096) { m_held.reserve(initialCapacity); }

  // Appends received bytes and hands every whole frame's payload to `sink`, in order. False when a
  // length word claims more than kMaxPayload (`*declared` gets that length); the frames before it
  // have been handed over.
  bool Append(const char* data, int len, Sink& sink, uint32_t* declared = nullptr);
  void Clear() { m_held.clear(); }
  size_t Held() const { return m_held.size(); }
  // True while the bytes held are part of a frame still waiting for bytes; a header alone of
  // length 0 is whole, only not cut yet.
  bool HoldsUnfinishedFrame() const;

  // Writes one frame for `len` payload bytes into `out` (reused, never shrunk).
  static void Encode(const void* data, uint32_t len, std::vector<uint8_t>& out);

  static bool IsHeartbeat(const uint8_t* payload, uint32_t len) {
    return len >= 2 && payload[0] == 0 && payload[1] == 1;
  }

 private:
  std::vector<uint8_t> m_held;
};
