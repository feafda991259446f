#include "platform/gfx/png_decoder.h"

#include <png.h>

#include <cstring>

#include "platform/gfx/diagnostics.h"

namespace platform::gfx {

namespace {

// libpng's simplified reader: it keeps its own error handling inside, so nothing here jumps.
class PngImage {
 public:
  PngImage() { image_.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image_); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;

  png_image* get() { return &image_; }
  const char* message() const { return image_.message[0] ? image_.message : "unknown error"; }

 private:
  png_image image_{};
};

uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

}  // namespace

std::optional<DecodedImage> DecodePng(const uint8_t* data, size_t size, const std::string& what) {
  PngImage png;
  png_image* image = png.get();
  if (!png_image_begin_read_from_memory(image, data, size)) {
    Diagnose("%s: corrupt PNG (%s)", what.c_str(), png.message());
    return std::nullopt;
  }
  const int w = static_cast<int>(image->width), h = static_cast<int>(image->height);
  if (image->width > INT32_MAX || image->height > INT32_MAX || w <= 0 || h <= 0 ||
      static_cast<int64_t>(w) * h > Pixmap::kMaxPixels) {
    Diagnose("%s: oversized picture (PNG of %ux%u)", what.c_str(), image->width, image->height);
    return std::nullopt;
  }
  DecodedImage out{ImageFormat::kPng, (image->format & PNG_FORMAT_FLAG_ALPHA) != 0, {}};
  image->format = PNG_FORMAT_RGBA;
  // Read into the picture's own rows and premultiplied there, a pixel at a time in place: no
  // second buffer of the picture's size.
  auto pixels = Pixmap::CreateUncleared(w, h);
  if (!pixels) return std::nullopt;
  if (!png_image_finish_read(image, nullptr, pixels->bits(), pixels->stride(), nullptr)) {
    Diagnose("%s: corrupt PNG (%s)", what.c_str(), png.message());
    return std::nullopt;
  }
  for (int y = 0; y < h; ++y)
    PremultiplyRgbaRow(reinterpret_cast<const uint8_t*>(pixels->Row(y)), pixels->Row(y), w);
  pixels->MarkDirty();
  out.frames.push_back(ImageFrame{std::move(pixels), 0});
  return out;
}

std::optional<ImageSize> ReadPngSize(const uint8_t* data, size_t size, const std::string& what) {
  // The signature, then the header chunk: its length (13), its type, width and height.
  if (size < 24 || memcmp(data, "\x89PNG\r\n\x1a\n", 8) != 0 || Be32(data + 8) != 13 ||
      memcmp(data + 12, "IHDR", 4) != 0) {
    Diagnose("%s: corrupt PNG (no header chunk)", what.c_str());
    return std::nullopt;
  }
  const uint32_t w = Be32(data + 16), h = Be32(data + 20);
  // libpng's own limits, so a picture it would refuse is refused here too.
  if (w == 0 || h == 0 || w > PNG_USER_WIDTH_MAX || h > PNG_USER_HEIGHT_MAX) {
    Diagnose("%s: corrupt PNG (a picture of %ux%u)", what.c_str(), w, h);
    return std::nullopt;
  }
  if (static_cast<int64_t>(w) * h > Pixmap::kMaxPixels) {
    Diagnose("%s: oversized picture (PNG of %ux%u)", what.c_str(), w, h);
    return std::nullopt;
  }
  return ImageSize{ImageFormat::kPng, static_cast<int>(w), static_cast<int>(h)};
}

}  // namespace platform::gfx
