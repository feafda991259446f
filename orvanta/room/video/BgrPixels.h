// The player's packed BGR pictures as the 32-bit pixels a view draws.
#pragma once

#include <cstddef>
#include <cstdint>

// `count` packed BGR pixels (3 bytes each) to opaque 32-bit pixels (0xAARRGGBB, alpha 0xFF).
void ExpandBgrPixels(const uint8_t* src, uint32_t* dst, size_t count);
