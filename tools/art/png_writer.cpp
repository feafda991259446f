/*
 * Turns a Pixmap into a PNG held in memory. libpng appends its output to a vector through a
 * callback, and each row is first converted into one reused buffer. Failures come out as
 * std::runtime_error, whether at set-up or later through libpng's longjmp.
 */
#include "tools/art/png_writer.h"

#include <png.h>

#include <stdexcept>

#include "platform/gfx/image_decoder.h"

namespace art {

std::vector<uint8_t> EncodePng(const platform::gfx::Pixmap& pixels) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) throw std::runtime_error("libpng: out of memory");
  struct Cleanup {
    png_structp* png;
    png_infop* info;
    ~Cleanup() { png_destroy_write_struct(png, info); }
  } cleanup{&png, &info};
  // Made before setjmp: a longjmp out of libpng must not skip a destructor.
  std::vector<uint8_t> row(static_cast<size_t>(pixels.width()) * 4);
  // With no error handlers given, libpng reports a failure by jumping back here; the throw then
  // unwinds normally and cleanup frees both structs.
  if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng: cannot encode");
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t length) {
        auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), data, data + length);
      },
      nullptr);
  png_set_IHDR(png, info, pixels.width(), pixels.height(), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_bgr(png);  // rows come as B, G, R, A
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(png, info);
  pixels.Flush();
  for (int y = 0; y < pixels.height(); ++y) {
    // PNG stores straight alpha, so the premultiplied colours are converted back first.
    platform::gfx::UnpremultiplyRow(pixels.Row(y), row.data(), pixels.width());
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  return out;
}

}  // namespace art
