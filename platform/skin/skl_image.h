// Pictures of the skin: decoding PNG, JPEG, BMP and GIF (all frames) into premultiplied ARGB
// pixmaps, and the skin's named image resource with its nine-grid margins and frame strip.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/pixmap.h"
#include "platform/win/types.h"

namespace skl {

using PixmapPtr = std::shared_ptr<platform::gfx::Pixmap>;

struct Decoded {
  std::vector<PixmapPtr> frames;  // one for still pictures
  std::vector<int> delaysMs;      // per frame, GIF only
};

// Null frames (empty result) when the bytes are no picture we read.
Decoded DecodePicture(const uint8_t* bytes, size_t length);
Decoded DecodePictureFile(const std::string& nativePath);
// How many times DecodePictureFile ran in this process, for tests and benchmarks that follow when
// the skin's pictures are decoded.
int PictureFilesDecoded();

// The pixels of a bitmap handle, shared (not copied); null for an unknown handle.
PixmapPtr PixmapOfBitmap(HBITMAP bitmap);
// A copy of a bitmap's pixels; null for an unknown handle.
PixmapPtr CopyOfBitmap(HBITMAP bitmap);

}  // namespace skl
