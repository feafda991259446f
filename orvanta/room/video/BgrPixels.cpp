#include "orvanta/room/video/BgrPixels.h"

#include <endian.h>

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVANTA_BGR_SSSE3 1
#endif

namespace {

// Each pixel is read as one little-endian word (its three bytes and the next pixel's first) whose top
// byte the alpha replaces. The last pixel, whose word would reach past the picture, is built from
// its bytes.
void ExpandWords(const uint8_t* src, uint32_t* dst, size_t count) {
  if (count == 0) return;
  for (size_t i = 0; i + 1 < count; ++i, src += 3) {
    uint32_t word;
    memcpy(&word, src, sizeof word);
    dst[i] = 0xFF000000u | le32toh(word);
  }
  dst[count - 1] =
      0xFF000000u | (static_cast<uint32_t>(src[2]) << 16) | (static_cast<uint32_t>(src[1]) << 8) | src[0];
}

#ifdef ORVANTA_BGR_SSSE3
// Four pixels a step: one 16-byte read (12 bytes used) spread into four words by a byte shuffle.
// A read must not pass the picture's end, so the last pixels go by words.
__attribute__((target("ssse3"))) void ExpandShuffled(const uint8_t* src, uint32_t* dst, size_t count) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  size_t i = 0;
  for (; i + 6 <= count; i += 4) {  // 3 * i + 16 <= 3 * count
    const __m128i bgr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_shuffle_epi8(bgr, spread), alpha));
  }
  ExpandWords(src + 3 * i, dst + i, count - i);
}
#endif

}  // namespace

void ExpandBgrPixels(const uint8_t* src, uint32_t* dst, size_t count) {
#ifdef ORVANTA_BGR_SSSE3
  static const bool shuffle = __builtin_cpu_supports("ssse3");
  if (shuffle) {
    ExpandShuffled(src, dst, count);
    return;
  }
#endif
  ExpandWords(src, dst, count);
}
