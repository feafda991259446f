// Picture bytes as a hostile peer could send them, through every decoder (PNG, JPEG, BMP, GIF).
#include <cstddef>
#include <cstdint>

#include "platform/gfx/image_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto image = platform::gfx::DecodeImage(data, size, "fuzz");
  if (image) {
    // Every pixel of every frame is there to be read.
    volatile uint32_t sum = 0;
    for (const auto& frame : image->frames)
      for (int y = 0; y < frame.pixels->height(); ++y)
        sum = sum + frame.pixels->Row(y)[frame.pixels->width() - 1];
  }
  return 0;
}
