// A small animated-GIF encoder for the placeholder emoticons: one palette for all frames (the
// pictures' own colours when they fit, else a colour cube), index 0 transparent, frames cleared
// between each other, looping for ever.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/pixmap.h"

namespace art {

struct GifFrame {
  std::shared_ptr<platform::gfx::Pixmap> pixels;  // all of the picture's size
  int delayMs;
};

std::vector<uint8_t> EncodeGif(const std::vector<GifFrame>& frames);

}  // namespace art
