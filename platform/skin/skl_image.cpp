/*
 * Turns encoded pictures into lists of frames with their delays, and reaches the pixmap behind a
 * bitmap handle, either shared or as a copy. A picture that cannot be decoded gives an empty
 * result.
 */
#include "platform/skin/skl_image.h"

#include <atomic>

#include "platform/gfx/gdi_objects.h"
#include "platform/gfx/image_decoder.h"

namespace skl {

namespace {
std::atomic<int> g_filesDecoded{0};

Decoded From(std::optional<platform::gfx::DecodedImage> image) {
  Decoded out;
  if (!image) return out;
  for (auto& f : image->frames) {
    out.frames.push_back(f.pixels);
    // A frame with no usable delay gets 100 ms, so an animation does not spin.
    out.delaysMs.push_back(f.delayMs > 0 ? f.delayMs : 100);
  }
  return out;
}
}  // namespace

Decoded DecodePicture(const uint8_t* bytes, size_t length) {
  if (!bytes || length == 0) return {};
  return From(platform::gfx::DecodeImage(bytes, length, "skin picture"));
}

Decoded DecodePictureFile(const std::string& path) {
  // Counted before decoding, so failed files count too.
  ++g_filesDecoded;
  return From(platform::gfx::DecodeImageFile(path));
}

int PictureFilesDecoded() {
  return g_filesDecoded.load();
}

PixmapPtr PixmapOfBitmap(HBITMAP bitmap) {
  if (!bitmap) return nullptr;
  auto* obj = platform::gfx::GdiObjects::Instance().Get<platform::gfx::BitmapObject>(bitmap);
  return obj ? obj->pixmap : nullptr;
}

PixmapPtr CopyOfBitmap(HBITMAP bitmap) {
  PixmapPtr p = PixmapOfBitmap(bitmap);
  if (!p) return nullptr;
  // Pending drawing must reach the pixels before they are copied.
  p->Flush();
  return p->Clone();
}

}  // namespace skl
