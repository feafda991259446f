#include "platform/gfx/image_decoder.h"

#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/gfx/diagnostics.h"

namespace platform::gfx {

namespace {

struct StbFree {
  void operator()(void* p) const { stbi_image_free(p); }
};
using StbPixels = std::unique_ptr<uint8_t, StbFree>;
using StbDelays = std::unique_ptr<int, StbFree>;

std::optional<ImageFormat> Sniff(const uint8_t* d, size_t n) {
  if (n >= 8 && memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) return ImageFormat::kPng;
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return ImageFormat::kJpeg;
  if (n >= 2 && d[0] == 'B' && d[1] == 'M') return ImageFormat::kBmp;
  if (n >= 6 && (memcmp(d, "GIF87a", 6) == 0 || memcmp(d, "GIF89a", 6) == 0)) return ImageFormat::kGif;
  return std::nullopt;
}

std::shared_ptr<Pixmap> FromRgba(const uint8_t* rgba, int w, int h) {
  auto p = Pixmap::CreateUncleared(w, h);
  if (!p) return nullptr;
  for (int y = 0; y < h; ++y) PremultiplyRgbaRow(rgba + static_cast<size_t>(y) * w * 4, p->Row(y), w);
  p->MarkDirty();
  return p;
}

}  // namespace

void PremultiplyRgbaRow(const uint8_t* rgba, uint32_t* out, int width) {
  for (int x = 0; x < width; ++x, rgba += 4) {
    const uint32_t a = rgba[3];
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    out[x] = (a << 24) | (mul(rgba[0]) << 16) | (mul(rgba[1]) << 8) | mul(rgba[2]);
  }
}

void UnpremultiplyRow(const uint32_t* in, uint8_t* bgra, int width) {
  for (int x = 0; x < width; ++x, bgra += 4) {
    const uint32_t p = in[x], a = p >> 24;
    if (a == 255 || a == 0) {  // nothing to divide (a premultiplied zero alpha has zero colour)
      bgra[0] = static_cast<uint8_t>(p);
      bgra[1] = static_cast<uint8_t>(p >> 8);
      bgra[2] = static_cast<uint8_t>(p >> 16);
      bgra[3] = static_cast<uint8_t>(a);
      continue;
    }
    auto div = [a](uint32_t c) {
      return a ? static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a)) : 0;
    };
    bgra[0] = div(p & 0xFF);
    bgra[1] = div((p >> 8) & 0xFF);
    bgra[2] = div((p >> 16) & 0xFF);
    bgra[3] = static_cast<uint8_t>(a);
  }
}

std::optional<DecodedImage> DecodeImage(const uint8_t* data, size_t size, const std::string& what) {
  if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX)) {
    Diagnose("%s: no picture data", what.c_str());
    return std::nullopt;
  }
  const auto format = Sniff(data, size);
  if (!format) {
    Diagnose("%s: not a PNG, JPEG, BMP or GIF picture", what.c_str());
    return std::nullopt;
  }
  const int len = static_cast<int>(size);
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, len, &w, &h, &channels) ||
      static_cast<int64_t>(w) * h > Pixmap::kMaxPixels) {
    Diagnose("%s: corrupt or oversized picture (%s)", what.c_str(), stbi_failure_reason());
    return std::nullopt;
  }
  DecodedImage image{*format, channels == 2 || channels == 4 || *format == ImageFormat::kGif, {}};
  if (*format == ImageFormat::kGif) {
    int* delays = nullptr;
    int frames = 0;
    StbPixels pixels(stbi_load_gif_from_memory(data, len, &delays, &w, &h, &frames, &channels, 4));
    StbDelays delayHolder(delays);
    if (!pixels || frames <= 0) {
      Diagnose("%s: corrupt GIF (%s)", what.c_str(), stbi_failure_reason());
      return std::nullopt;
    }
    for (int i = 0; i < frames; ++i) {
      auto frame = FromRgba(pixels.get() + static_cast<size_t>(i) * w * h * 4, w, h);
      if (!frame) return std::nullopt;
      image.frames.push_back(ImageFrame{std::move(frame), delays ? delays[i] : 0});
    }
    return image;
  }
  StbPixels pixels(stbi_load_from_memory(data, len, &w, &h, &channels, 4));
  if (!pixels) {
    Diagnose("%s: corrupt picture (%s)", what.c_str(), stbi_failure_reason());
    return std::nullopt;
  }
  auto frame = FromRgba(pixels.get(), w, h);
  if (!frame) return std::nullopt;
  image.frames.push_back(ImageFrame{std::move(frame), 0});
  return image;
}

std::optional<DecodedImage> DecodeImageFile(const std::string& nativePath) {
  std::ifstream in(nativePath, std::ios::binary);
  if (!in) {
    Diagnose("%s: cannot open", nativePath.c_str());
    return std::nullopt;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodeImage(bytes.data(), bytes.size(), nativePath);
}

}  // namespace platform::gfx
