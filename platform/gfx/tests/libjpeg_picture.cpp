/*
 * Encodes a one-colour JPEG in memory: libjpeg gets the same prepared row for each scanline, and
 * the finished stream is returned as a vector.
 */
#include "platform/gfx/tests/libjpeg_picture.h"

// jpeglib.h wants FILE and size_t declared first.
#include <cstdio>
#include <cstdlib>
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace gfx_test {

std::vector<uint8_t> LibjpegPicture(int w, int h, const std::vector<uint8_t>& pixel, bool progressive) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = static_cast<int>(pixel.size());
  // Set before jpeg_set_defaults, which derives the file's colour space from it.
  c.in_color_space = pixel.size() == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row;
  for (int x = 0; x < w; ++x) row.insert(row.end(), pixel.begin(), pixel.end());
  while (c.next_scanline < c.image_height) {
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // jpeg_destroy_compress leaves the jpeg_mem_dest buffer to the caller, so it is copied, then
  // freed here.
  std::vector<uint8_t> bytes(out, out + size);
  free(out);
  return bytes;
}

}  // namespace gfx_test
