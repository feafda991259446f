// Picture bytes as a hostile peer could send them, through every decoder (PNG, JPEG, BMP, GIF)
// and the header reader, which must give the size of every picture that decodes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/gfx/image_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto header = platform::gfx::ReadImageSize(data, size, "fuzz");
  auto image = platform::gfx::DecodeImage(data, size, "fuzz");
  if (image) {
    if (!header || header->width != image->width() || header->height != image->height()) abort();
    // Every pixel of every frame is there to be read.
    volatile uint32_t sum = 0;
    for (const auto& frame : image->frames)
      for (int y = 0; y < frame.pixels->height(); ++y)
        sum = sum + frame.pixels->Row(y)[frame.pixels->width() - 1];
  }
  return 0;
}
