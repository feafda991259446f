// The effect picture the drawing benchmarks blend: a round sprite with soft edges, premultiplied
// 32-bit pixels in a row-major square.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bench {

inline void PaintSprite(uint32_t* bits, int size, int hue) {
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double dx = (x + 0.5) / size - 0.5, dy = (y + 0.5) / size - 0.5;
      const double a = std::clamp(1.0 - std::sqrt(dx * dx + dy * dy) * 2.2, 0.0, 1.0);
      const auto A = static_cast<uint32_t>(a * 255);
      bits[y * size + x] = (A << 24) | ((A * (hue & 0xFF) / 255) << 16) |
                           ((A * ((hue >> 8) & 0xFF) / 255) << 8) | (A * 200 / 255);
    }
}

}  // namespace bench
