#include "platform/gfx/png_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/gfx/diagnostics.h"

namespace platform::gfx {

namespace {

// What libpng reads from, and the message of the error that stopped it.
struct ReadState {
  const uint8_t* at;
  size_t left;
  char message[160];
};

void ReadFromMemory(png_structp png, png_bytep out, size_t need) {
  auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
  if (need > state->left) png_error(png, "read beyond end of data");
  memcpy(out, state->at, need);
  state->at += need;
  state->left -= need;
}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
  snprintf(state->message, sizeof state->message, "%s", message ? message : "unknown error");
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}  // benign faults (a bad ancillary chunk) read on

// The read and info structures of one picture.
class PngRead {
 public:
  explicit PngRead(ReadState* state) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, state, OnError, OnWarning);
    if (png_) info_ = png_create_info_struct(png_);
    if (info_) png_set_read_fn(png_, state, ReadFromMemory);
  }
  ~PngRead() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
  PngRead(const PngRead&) = delete;
  PngRead& operator=(const PngRead&) = delete;

  bool ok() const { return info_ != nullptr; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// Runs one step of libpng's work; false when libpng raised an error in it. libpng's errors jump
// back here, so the steps are plain functions whose frames hold nothing with a destructor.
template <typename Arg>
bool Guarded(png_structp png, void (*step)(png_structp, png_infop, Arg), png_infop info, Arg arg) {
  if (setjmp(png_jmpbuf(png))) return false;
  step(png, info, arg);
  return true;
}

void ReadHeader(png_structp png, png_infop info, int) {
  png_set_benign_errors(png, 1);
  png_read_info(png, info);
}

// The transforms libpng's simplified reader sets for 8-bit straight RGBA (png_image_finish_read
// with PNG_FORMAT_RGBA), in its order, so the rows come out as it gives them: 16-bit samples
// without a gamma chunk are taken as linear and encoded to sRGB, a gamma chunk far from sRGB is
// corrected to sRGB.
void SetRgbaTransforms(png_structp png, png_infop info, int) {
  const png_byte type = png_get_color_type(png, info);
  const bool sixteen = png_get_bit_depth(png, info) == 16;
  int transparent = 0;
  png_get_tRNS(png, info, nullptr, &transparent, nullptr);
  const bool alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || transparent > 0;
  png_set_expand(png);
  if ((type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, sixteen ? PNG_GAMMA_LINEAR : PNG_DEFAULT_sRGB);
  if (sixteen) png_set_scale_16(png);
  if (!alpha) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
  // As the simplified reader does, chunks that do not shape the pixels are skipped from here on.
  static const png_byte kUsed[] = {'b', 'K', 'G', 'D', 0, 'c', 'H', 'R', 'M', 0, 'g', 'A', 'M', 'A', 0,
                                   'i', 'C', 'C', 'P', 0, 's', 'B', 'I', 'T', 0, 's', 'R', 'G', 'B', 0};
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kUsed, sizeof kUsed / 5);
  png_read_update_info(png, info);
}

void ReadRow(png_structp png, png_infop, png_bytep row) {
  png_read_row(png, row, nullptr);
}

// The columns [first, last) of a straight RGBA row whose alpha is not zero; first == last for a
// row with nothing visible.
void VisibleSpan(const uint8_t* rgba, int width, int* first, int* last) {
  int x = 0;
  while (x < width && rgba[x * 4 + 3] == 0) ++x;
  int end = width;
  while (end > x && rgba[(end - 1) * 4 + 3] == 0) --end;
  *first = x;
  *last = end;
}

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

// The whole picture at once, into the picture's own rows and premultiplied there.
std::optional<DecodedImage> DecodeWhole(const uint8_t* data, size_t size, const std::string& what) {
  PngImage png;
  png_image* image = png.get();
  if (!png_image_begin_read_from_memory(image, data, size)) {
    Diagnose("%s: corrupt PNG (%s)", what.c_str(), png.message());
    return std::nullopt;
  }
  const int w = static_cast<int>(image->width), h = static_cast<int>(image->height);
  DecodedImage out{ImageFormat::kPng, (image->format & PNG_FORMAT_FLAG_ALPHA) != 0, {}};
  image->format = PNG_FORMAT_RGBA;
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

uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

}  // namespace

std::optional<DecodedImage> DecodePng(const uint8_t* data, size_t size, const std::string& what) {
  ReadState state{data, data ? size : 0, {}};
  PngRead read(&state);
  if (!read.ok()) {
    Diagnose("%s: no memory to read a PNG", what.c_str());
    return std::nullopt;
  }
  png_structp png = read.png();
  png_infop info = read.info();
  if (!Guarded(png, ReadHeader, info, 0)) {
    Diagnose("%s: corrupt PNG (%s)", what.c_str(), state.message);
    return std::nullopt;
  }
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX ||
      static_cast<int64_t>(width) * height > Pixmap::kMaxPixels) {
    Diagnose("%s: oversized picture (PNG of %ux%u)", what.c_str(), width, height);
    return std::nullopt;
  }
  // Each pass of an interlaced picture adds pixels to rows read before: the simplified reader
  // reads those whole.
  if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) return DecodeWhole(data, size, what);
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  const png_byte type = png_get_color_type(png, info);
  int transparent = 0;
  png_get_tRNS(png, info, nullptr, &transparent, nullptr);
  DecodedImage out{ImageFormat::kPng, (type & PNG_COLOR_MASK_ALPHA) != 0 || transparent > 0, {}};
  if (!Guarded(png, SetRgbaTransforms, info, 0)) {
    Diagnose("%s: corrupt PNG (%s)", what.c_str(), state.message);
    return std::nullopt;
  }
  if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) {
    Diagnose("%s: corrupt PNG (rows of %zu bytes for %d pixels)", what.c_str(),
             static_cast<size_t>(png_get_rowbytes(png, info)), w);
    return std::nullopt;
  }
  // A row at a time through a row of its own, and into the picture only where it shows: the
  // picture's untouched memory reads as zeros without being made, so transparent margins cost
  // nothing.
  auto pixels = Pixmap::CreateSparse(w, h);
  if (!pixels) return std::nullopt;
  std::vector<uint8_t> row(static_cast<size_t>(w) * 4);
  for (int y = 0; y < h; ++y) {
    if (!Guarded(png, ReadRow, info, row.data())) {
      Diagnose("%s: corrupt PNG (%s)", what.c_str(), state.message);
      return std::nullopt;
    }
    int first = 0, last = 0;
    VisibleSpan(row.data(), w, &first, &last);
    if (first < last) PremultiplyRgbaRow(row.data() + first * 4, pixels->Row(y) + first, last - first);
  }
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
