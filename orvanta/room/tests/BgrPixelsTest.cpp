// Packed BGR to 32-bit pixels: every count, so both the four-at-a-time steps and the last pixels
// are met, against pixels put together byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "orvanta/room/video/BgrPixels.h"

TEST(BgrPixels, EveryPixelIsItsThreeBytesUnderAnOpaqueAlpha) {
  std::mt19937 random(7);
  for (size_t count : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 31, 480 * 360 + 1}) {
    SCOPED_TRACE(count);
    // Exactly the picture's bytes on the heap: a read past its end shows under the address sanitizer.
    std::vector<uint8_t> bgr(count * 3);
    for (uint8_t& b : bgr) b = static_cast<uint8_t>(random());
    std::vector<uint32_t> pixels(count + 1, 0x12345678u);
    ExpandBgrPixels(bgr.data(), pixels.data(), count);
    for (size_t i = 0; i < count; ++i) {
      const uint32_t want = 0xFF000000u | static_cast<uint32_t>(bgr[3 * i + 2]) << 16 |
                            static_cast<uint32_t>(bgr[3 * i + 1]) << 8 | bgr[3 * i];
      ASSERT_EQ(pixels[i], want) << i;
    }
    EXPECT_EQ(pixels[count], 0x12345678u);  // nothing written past the last pixel
  }
}
