// PNG files of the placeholder art. Cairo's own writer compresses too slowly for the thousand large
// frames of a build; this one trades a little size for speed.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/pixmap.h"

namespace art {

std::vector<uint8_t> EncodePng(const platform::gfx::Pixmap& pixels);

}  // namespace art
