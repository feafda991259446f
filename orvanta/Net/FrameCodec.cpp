/*
 * Cuts a received byte stream into frames and builds frames for sending. Append adds to m_held,
 * passes each complete frame to the sink, then erases what it cut, so a partial frame waits for
 * the next call. Payload pointers point into m_held, so the sink must not change this codec during
 * a call.
 */
#include "orvanta/Net/FrameCodec.h"

#include <cstring>

namespace {

uint32_t ReadLengthWord(const uint8_t* p) {
  return (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24) & 0xFFFFFF;
}

}  // namespace

bool CFrameCodec::Append(const char* data, int len, Sink& sink, uint32_t* declared) {
  if (len > 0) {
    // Copied as bytes: inserting char into a uint8_t vector would copy one element at a time.
    const size_t old = m_held.size();
    m_held.resize(old + static_cast<size_t>(len));
    std::memcpy(m_held.data() + old, data, static_cast<size_t>(len));
  }
  const uint8_t* base = m_held.data();
  const size_t held = m_held.size();
  size_t p = 0;
  while (held - p >= 4) {
    const uint32_t length = ReadLengthWord(base + p);
    if (length > kMaxPayload) {
      if (declared) *declared = length;
      // Nothing is erased on this path: frames already handed over are still held, so Clear must
      // precede further use.
      return false;
    }
    // A header alone is not cut yet, even one of length 0.
    if (held - p == 4 || p + 4 + length > held) break;
    const uint8_t* payload = base + p + 4;
    if (IsHeartbeat(payload, length))
      sink.OnHeartbeat();
    else
      sink.OnPayload(payload, length);
    // With 10 bytes held and a length of 3, p becomes 7; the 3 bytes left are no header and wait.
    p += 4 + length;
  }
  m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(p));
  return true;
}

bool CFrameCodec::HoldsUnfinishedFrame() const {
  return !m_held.empty() && !(m_held.size() == 4 && ReadLengthWord(m_held.data()) == 0);
}

void CFrameCodec::Encode(const void* data, uint32_t len, std::vector<uint8_t>& out) {
  out.resize(size_t{len} + 4);
  const uint8_t word[4] = {static_cast<uint8_t>(len), static_cast<uint8_t>(len >> 8),
                           static_cast<uint8_t>(len >> 16), static_cast<uint8_t>(len >> 24)};
  std::memcpy(out.data(), word, 4);
  if (len) std::memcpy(out.data() + 4, data, len);
}
