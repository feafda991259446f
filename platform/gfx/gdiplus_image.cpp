// GDI+ pictures: loading, frames and their delays, bitmaps, LockBits and GetHBITMAP.
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/gfx/canvas.h"
#include "platform/gfx/diagnostics.h"
#include "platform/gfx/gdi_objects.h"
#include "platform/gfx/gdiplus.h"
#include "platform/gfx/image_decoder.h"
#include "platform/win/files.h"
#include "platform/win/wstr.h"

using platform::gfx::Pixmap;

namespace Gdiplus {

namespace {

// Anything but 24bpp counts as four bytes, which holds because callers pass only formats that
// Lockable accepts.
int BytesPerPixel(PixelFormat f) {
  return f == PixelFormat24bppRGB ? 3 : 4;
}
// These are the four formats ExportRow and ImportRow can convert. Another format would reach their
// default branch and leave the output row untouched, so both entry points that take a caller's
// format for pixel memory check here first.
bool Lockable(PixelFormat f) {
  return f == PixelFormat24bppRGB || f == PixelFormat32bppRGB || f == PixelFormat32bppARGB ||
         f == PixelFormat32bppPARGB;
}

// One row of premultiplied pixels into `format`.
void ExportRow(const uint32_t* in, uint8_t* out, int width, PixelFormat format) {
  switch (format) {
    case PixelFormat32bppPARGB: memcpy(out, in, static_cast<size_t>(width) * 4); break;
    case PixelFormat32bppARGB: platform::gfx::UnpremultiplyRow(in, out, width); break;
    case PixelFormat32bppRGB:
    case PixelFormat24bppRGB: {
      const int step = BytesPerPixel(format);
      for (int x = 0; x < width; ++x, out += step) {
        // Each pixel goes through a four-byte scratch because UnpremultiplyRow writes four bytes.
        // Writing straight into a 24bpp row would spill into the next pixel and, at the last one,
        // past the end of the row.
        uint8_t px[4];
        platform::gfx::UnpremultiplyRow(in + x, px, 1);
        out[0] = px[0];
        out[1] = px[1];
        out[2] = px[2];
        if (step == 4) out[3] = 255;
      }
      break;
    }
    default: break;
  }
}

// One row in `format` into premultiplied pixels.
void ImportRow(const uint8_t* in, uint32_t* out, int width, PixelFormat format) {
  switch (format) {
    case PixelFormat32bppPARGB: memcpy(out, in, static_cast<size_t>(width) * 4); break;
    case PixelFormat32bppARGB:
      for (int x = 0; x < width; ++x, in += 4) {
        // GDI+ keeps a pixel in memory as B, G, R, A while PremultiplyRgbaRow takes R, G, B, A, so
        // red and blue trade places.
        const uint8_t rgba[4] = {in[2], in[1], in[0], in[3]};
        platform::gfx::PremultiplyRgbaRow(rgba, out + x, 1);
      }
      break;
    case PixelFormat32bppRGB:
    case PixelFormat24bppRGB: {
      const int step = BytesPerPixel(format);
      for (int x = 0; x < width; ++x, in += step)
        out[x] = 0xFF000000u | (uint32_t{in[2]} << 16) | (uint32_t{in[1]} << 8) | in[0];
      break;
    }
    default: break;
  }
}

}  // namespace

// There is no state to set up. The token is merely non-zero, and GdiplusShutdown ignores it.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput*, void*) {
  if (token) *token = 1;
  return Ok;
}

void GdiplusShutdown(ULONG_PTR) {}

// A constructor can't return a status, so a failed load leaves the picture without frames and the
// reason is recorded through Fail.
Image::Image(const WCHAR* filename, BOOL) {
  LoadFile(filename);
}
Image::Image(IStream* stream, BOOL) {
  LoadStream(stream);
}
Image::~Image() = default;

// The caller owns the result. It is non-null even when loading failed, so success has to be read
// from GetLastStatus.
Image* Image::FromFile(const WCHAR* filename, BOOL icm) {
  return std::make_unique<Image>(filename, icm).release();
}
Image* Image::FromStream(IStream* stream, BOOL icm) {
  return std::make_unique<Image>(stream, icm).release();
}

void Image::LoadFile(const WCHAR* filename) {
  if (!filename) {
    Fail(InvalidParameter);
    return;
  }
  const std::string path = platform::NativePath(filename);
  std::error_code ec;
  // The error_code overload turns a filesystem error into false instead of an exception. A missing
  // file thus ends as Win32Error, while one that exists but can't be decoded ends as
  // UnknownImageFormat in Adopt.
  if (!std::filesystem::is_regular_file(path, ec)) {
    platform::gfx::Diagnose("%s: no such picture file", path.c_str());
    Fail(Win32Error);
    return;
  }
  Adopt(platform::gfx::DecodeImageFile(path));
}

void Image::LoadStream(IStream* stream) {
  if (!stream) {
    Fail(InvalidParameter);
    return;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[64 * 1024];
  ULONG got = 0;
  // Reading starts at the stream's current position. A short read may return S_FALSE, which still
  // passes the >= 0 test, so its bytes are kept and the next read of 0 bytes ends the loop. A
  // stream of 100000 bytes arrives as 65536, then 34464, then 0.
  while (stream->Read(chunk, sizeof chunk, &got) >= 0 && got > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  Adopt(platform::gfx::DecodeImage(bytes.data(), bytes.size(), "picture stream"));
}

void Image::Adopt(std::optional<platform::gfx::DecodedImage> decoded) {
  if (!decoded) {
    Fail(UnknownImageFormat);
    return;
  }
  // frames_ and delaysMs_ grow together, one delay for each frame. GetPropertyItem relies on equal
  // lengths when it sizes the buffer by one and fills it from the other.
  for (auto& f : decoded->frames) {
    frames_.push_back(f.pixels);
    delaysMs_.push_back(f.delayMs);
  }
  // This only labels the source, since the pixels are held as 32-bit premultiplied values in each
  // case. The indexed label is what later tells GetPropertyItemSize that frame delays exist.
  format_ = decoded->format == platform::gfx::ImageFormat::kGif ? PixelFormat8bppIndexed
            : decoded->hasAlpha                                 ? PixelFormat32bppARGB
                                                                : PixelFormat24bppRGB;
}

// Null means nothing is loaded. The returned shared_ptr keeps the pixmap alive even if the frame
// list is cleared meanwhile.
std::shared_ptr<Pixmap> Image::Pixels() const {
  return frames_.empty() ? nullptr : frames_[active_];
}

UINT Image::GetWidth() {
  auto p = Pixels();
  return p ? static_cast<UINT>(p->width()) : 0;
}

UINT Image::GetHeight() {
  auto p = Pixels();
  return p ? static_cast<UINT>(p->height()) : 0;
}

PixelFormat Image::GetPixelFormat() {
  return format_;
}

UINT Image::GetFrameDimensionsCount() {
  return frames_.empty() ? 0 : 1;
}

Status Image::GetFrameDimensionsList(GUID* dimensions, UINT count) {
  if (!dimensions || count < 1 || frames_.empty()) return Fail(InvalidParameter);
  dimensions[0] = FrameDimensionTime;
  return Ok;
}

UINT Image::GetFrameCount(const GUID* dimension) {
  if (!dimension || !(*dimension == FrameDimensionTime)) return 0;
  return static_cast<UINT>(frames_.size());
}

// The index is checked here so that Pixels can use active_ unchecked. Size queries, pixel access
// and bitmap export then all work on the chosen frame.
Status Image::SelectActiveFrame(const GUID* dimension, UINT index) {
  if (!dimension || !(*dimension == FrameDimensionTime) || index >= frames_.size())
    return Fail(InvalidParameter);
  active_ = index;
  return Ok;
}

UINT Image::GetPropertyItemSize(PROPID id) {
  if (id != PropertyTagFrameDelay || format_ != PixelFormat8bppIndexed) {
    Fail(PropertyNotFound);
    return 0;
  }
  // The header is followed by one four-byte delay per frame, so five frames need
  // sizeof(PropertyItem) + 20 bytes.
  return static_cast<UINT>(sizeof(PropertyItem) + 4 * frames_.size());
}

Status Image::GetPropertyItem(PROPID id, UINT size, PropertyItem* buffer) {
  const UINT needed = GetPropertyItemSize(id);
  if (!needed) return Fail(PropertyNotFound);
  if (!buffer || size < needed) return Fail(InvalidParameter);
  // The delays sit directly behind the header in the caller's buffer, and buffer->value points at
  // them. They live as long as that buffer and must not be freed separately.
  auto* values = reinterpret_cast<LONG*>(reinterpret_cast<uint8_t*>(buffer) + sizeof(PropertyItem));
  // The property counts in hundredths of a second. Integer division drops the rest: 100 ms gives
  // 10 and 45 ms gives 4.
  for (size_t i = 0; i < delaysMs_.size(); ++i) values[i] = delaysMs_[i] / 10;
  buffer->id = id;
  buffer->length = static_cast<ULONG>(4 * frames_.size());
  buffer->type = PropertyTagTypeLong;
  buffer->value = values;
  return Ok;
}

// Reading the status also resets it, so a second call in a row returns Ok. Callers that need the
// value twice must keep it.
Status Image::GetLastStatus() {
  return std::exchange(lastStatus_, Ok);
}

Bitmap::Bitmap(INT width, INT height, PixelFormat format) {
  auto p = Pixmap::Create(width, height);
  if (!p) {
    Fail(width <= 0 || height <= 0 ? InvalidParameter : OutOfMemory);
    return;
  }
  // Formats without alpha start as opaque black, because their pixels are stored with an alpha
  // byte that later drawing honours.
  if (format == PixelFormat24bppRGB || format == PixelFormat32bppRGB) {
    for (int y = 0; y < height; ++y) std::fill_n(p->Row(y), width, 0xFF000000u);
    p->MarkDirty();
  }
  frames_.push_back(std::move(p));
  delaysMs_.push_back(0);
  format_ = format;
}

Bitmap::Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0) {
  // Pictures made from caller memory are frames that come and go (a video frame, say).
  auto p = Lockable(format) && scan0 ? Pixmap::CreatePooled(width, height, false, false) : nullptr;
  if (!p) {
    Fail(InvalidParameter);
    return;
  }
  // The pixels are copied, so the caller may release scan0 afterwards. The signed offset lets
  // stride be negative for bottom-up memory, where scan0 points at the top row: with stride -400,
  // row 2 is read 800 bytes before scan0.
  for (int y = 0; y < height; ++y)
    ImportRow(scan0 + static_cast<ptrdiff_t>(y) * stride, p->Row(y), width, format);
  p->MarkDirty();
  frames_.push_back(std::move(p));
  delaysMs_.push_back(0);
  format_ = format;
}

Bitmap::Bitmap(const WCHAR* filename, BOOL) {
  LoadFile(filename);
}
Bitmap::Bitmap(IStream* stream, BOOL) {
  LoadStream(stream);
}
Bitmap::~Bitmap() = default;

Bitmap* Bitmap::FromFile(const WCHAR* filename, BOOL icm) {
  return std::make_unique<Bitmap>(filename, icm).release();
}
Bitmap* Bitmap::FromStream(IStream* stream, BOOL icm) {
  return std::make_unique<Bitmap>(stream, icm).release();
}

// Makes an independent GDI bitmap from the active frame, blended over the background, and leaves
// this picture as it was. ReleaseHBITMAP is the variant that gives the pixels away.
Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* out) {
  if (!out) return Fail(InvalidParameter);
  *out = nullptr;
  auto src = Pixels();
  if (!src) return Fail(InvalidParameter);
  // A frame's copy comes and goes with the frame.
  auto pixels = src->pooled() ? Pixmap::CreatePooled(src->width(), src->height(), true)
                              : Pixmap::Create(src->width(), src->height(), true);
  if (!pixels) return Fail(OutOfMemory);
  auto* object = platform::gfx::GdiObjects::Instance().Add(
      std::make_unique<platform::gfx::BitmapObject>(std::move(pixels), true));
  HBITMAP bitmap = object;
  platform::gfx::CairoPtr cr(cairo_create(object->pixmap->surface()));
  // A visible background is painted first and the frame goes over it with Cairo's default
  // operator. Half-transparent red, 0x80800000, over opaque white gives the channels 255, 127,
  // 127. With alpha 0 the frame's own alpha is carried over instead.
  if (background.GetA()) {
    platform::gfx::SetSourceArgb(cr.get(), background.GetValue());
    cairo_paint(cr.get());
  } else {
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);  // over transparent black: a plain copy
  }
  src->MarkDirty();
  cairo_set_source_surface(cr.get(), src->surface(), 0, 0);
  cairo_paint(cr.get());
  *out = bitmap;
  return Ok;
}

// Hands the active frame's own pixmap to a new GDI bitmap, without a copy or a background.
// Afterwards the picture is empty: its size is 0 and its other frames are dropped.
Status Bitmap::ReleaseHBITMAP(HBITMAP* out) {
  if (!out) return Fail(InvalidParameter);
  *out = nullptr;
  // UnlockBits writes into the active frame, which would no longer exist once the frames are
  // cleared.
  if (lock_) return Fail(WrongState);
  auto src = Pixels();
  if (!src) return Fail(InvalidParameter);
  src->MarkDirty();
  *out = platform::gfx::GdiObjects::Instance().Add(
      std::make_unique<platform::gfx::BitmapObject>(std::move(src), true));
  frames_.clear();
  delaysMs_.clear();
  active_ = 0;
  return Ok;
}

// The caller works on a separate buffer in the format it asked for, which may differ from the
// bitmap's own. UnlockBits converts it back, and only one lock can be open at a time.
Status Bitmap::LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data) {
  auto p = Pixels();
  if (!p || !data || !Lockable(format)) return Fail(InvalidParameter);
  if (lock_) return Fail(WrongState);
  if (flags & ImageLockModeUserInputBuf) return Fail(NotImplemented);
  const Rect r = rect ? *rect : Rect(0, 0, p->width(), p->height());
  if (r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || r.X + r.Width > p->width() ||
      r.Y + r.Height > p->height())
    return Fail(InvalidParameter);
  auto lock = std::make_unique<Lock>(Lock{r, flags, format, {}});
  // Rows are padded to a multiple of four bytes. At 24bpp, 5 pixels take 15 bytes and get a stride
  // of 16, while 4 pixels take 12 and stay at 12.
  const int stride = (r.Width * BytesPerPixel(format) + 3) & ~3;
  lock->buffer.resize(static_cast<size_t>(stride) * r.Height);
  // Without the read flag the buffer stays zeroed. UnlockBits writes back the whole rectangle, so
  // a write-only caller has to fill each pixel or it turns transparent or black.
  if (flags & ImageLockModeRead) {
    // Cairo wants pending drawing flushed before image memory is accessed directly, and the
    // surface marked dirty after direct writes. SetPixel shows the full sequence.
    p->Flush();
    for (int y = 0; y < r.Height; ++y)
      ExportRow(p->Row(r.Y + y) + r.X, lock->buffer.data() + static_cast<size_t>(y) * stride, r.Width,
                format);
  }
  data->Width = static_cast<UINT>(r.Width);
  data->Height = static_cast<UINT>(r.Height);
  data->Stride = stride;
  data->PixelFormat = format;
  data->Scan0 = lock->buffer.data();
  data->Reserved = 0;
  lock_ = std::move(lock);
  return Ok;
}

Status Bitmap::UnlockBits(BitmapData* data) {
  // The caller passes back the BitmapData as LockBits filled it: Scan0 identifies the open lock,
  // and Stride steps through its rows. After success that memory is gone.
  if (!lock_ || !data || data->Scan0 != lock_->buffer.data()) return Fail(InvalidParameter);
  if (lock_->flags & ImageLockModeWrite) {
    auto p = Pixels();
    const Rect& r = lock_->rect;
    p->Flush();
    for (int y = 0; y < r.Height; ++y)
      ImportRow(lock_->buffer.data() + static_cast<size_t>(y) * data->Stride, p->Row(r.Y + y) + r.X, r.Width,
                lock_->format);
    p->MarkDirty();
  }
  lock_.reset();
  return Ok;
}

Status Bitmap::GetPixel(INT x, INT y, Color* color) {
  auto p = Pixels();
  if (!p || !color || x < 0 || y < 0 || x >= p->width() || y >= p->height()) return Fail(InvalidParameter);
  p->Flush();
  uint8_t bgra[4];
  platform::gfx::UnpremultiplyRow(p->Row(y) + x, bgra, 1);
  *color = Color(bgra[3], bgra[2], bgra[1], bgra[0]);
  return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color) {
  auto p = Pixels();
  if (!p || x < 0 || y < 0 || x >= p->width() || y >= p->height()) return Fail(InvalidParameter);
  p->Flush();
  // Storage is premultiplied, so a colour with alpha 0 becomes 0 and GetPixel can't recover its
  // red, green and blue.
  const uint8_t rgba[4] = {color.GetR(), color.GetG(), color.GetB(), color.GetA()};
  platform::gfx::PremultiplyRgbaRow(rgba, p->Row(y) + x, 1);
  p->MarkDirty();
  return Ok;
}

}  // namespace Gdiplus
