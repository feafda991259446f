// Decoding of the picture formats the programs carry: PNG, JPEG, BMP and GIF (every frame of an
// animated GIF with its delay). Pixels come out premultiplied, ready to draw.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/pixmap.h"

namespace platform::gfx {

enum class ImageFormat { kPng, kJpeg, kBmp, kGif };

struct ImageFrame {
  std::shared_ptr<Pixmap> pixels;
  int delayMs = 0;  // GIF frames only
};

struct DecodedImage {
  ImageFormat format;
  bool hasAlpha;
  std::vector<ImageFrame> frames;  // at least one, all of one size

  int width() const { return frames.front().pixels->width(); }
  int height() const { return frames.front().pixels->height(); }
};

// What a picture's header says, read without decoding its pixels.
struct ImageSize {
  ImageFormat format;
  int width;
  int height;
};

// `what` names the data in the diagnostic a failure leaves (a file or resource name).
std::optional<DecodedImage> DecodeImage(const uint8_t* data, size_t size, const std::string& what);
std::optional<DecodedImage> DecodeImageFile(const std::string& nativePath);

// The size DecodeImage would give, from the header alone; nothing (with a diagnostic) where the
// header is damaged or names a picture the decoder refuses unread (too large, a BMP without the
// bytes its rows need). A picture whose header reads may still fail to decode. The file form reads
// only the start of the file, unless a JPEG's frame header lies further on.
std::optional<ImageSize> ReadImageSize(const uint8_t* data, size_t size, const std::string& what);
std::optional<ImageSize> ReadImageFileSize(const std::string& nativePath);

// Straight RGBA bytes (as decoders and PNG files have them) into a premultiplied pixmap row, and back.
void PremultiplyRgbaRow(const uint8_t* rgba, uint32_t* out, int width);
void UnpremultiplyRow(const uint32_t* in, uint8_t* bgra, int width);

}  // namespace platform::gfx
