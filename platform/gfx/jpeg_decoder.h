// JPEG pictures through libjpeg-turbo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/gfx/image_decoder.h"

namespace platform::gfx {

// One opaque frame; nothing (with a diagnostic) for a damaged, truncated or oversized picture.
std::optional<DecodedImage> DecodeJpeg(const uint8_t* data, size_t size, const std::string& what);

// The size DecodeJpeg would give, from the frame header; the segments before it are skipped
// unread. `data` may hold only the start of a picture of `total` bytes: when the frame header lies
// past it, `*needMore` is set and nothing is said. Nothing (with a diagnostic) for a damaged or
// oversized header.
std::optional<ImageSize> ReadJpegSize(const uint8_t* data, size_t size, size_t total, const std::string& what,
                                      bool* needMore);

}  // namespace platform::gfx
