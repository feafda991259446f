// JPEG pictures written by libjpeg, for what stb_image_write cannot write: progressive scans and
// CMYK.
#pragma once

#include <cstdint>
#include <vector>

namespace gfx_test {

// A w x h picture of one colour: `pixel` holds RGB, or CMYK with inverted inks as Adobe's programs
// write it (255 is no ink).
std::vector<uint8_t> LibjpegPicture(int w, int h, const std::vector<uint8_t>& pixel, bool progressive);

}  // namespace gfx_test
