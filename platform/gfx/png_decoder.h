// PNG pictures through libpng.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/gfx/image_decoder.h"

namespace platform::gfx {

// One frame of straight RGBA made premultiplied; nothing (with a diagnostic) for a damaged,
// truncated or oversized picture.
std::optional<DecodedImage> DecodePng(const uint8_t* data, size_t size, const std::string& what);

// The size DecodePng would give, from the header chunk alone (the first 24 bytes); nothing (with a
// diagnostic) for a damaged or oversized header.
std::optional<ImageSize> ReadPngSize(const uint8_t* data, size_t size, const std::string& what);

}  // namespace platform::gfx
