// MD5 (RFC 1321), for comparing downloaded files with the digests web services name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CMd5 {
 public:
  CMd5();
  void Update(const void* data, size_t size);
  // The digest of everything given so far; the object is spent afterwards.
  void Final(uint8_t digest[16]);
  // 32 lower-case hexadecimal digits.
  std::string FinalHex();

 private:
  void Transform(const uint8_t block[64]);

  uint32_t m_state[4];
  uint64_t m_bitCount = 0;
  uint8_t m_buffer[64] = {0};
};

std::string Md5Hex(const void* data, size_t size);
