#include "platform/gfx/image_decoder.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <stb_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/diagnostics.h"
#include "platform/gfx/jpeg_decoder.h"
#include "platform/gfx/png_decoder.h"

namespace platform::gfx {

namespace {

struct StbFree {
  void operator()(void* p) const { stbi_image_free(p); }
};
using StbPixels = std::unique_ptr<uint8_t, StbFree>;

std::optional<ImageFormat> Sniff(const uint8_t* d, size_t n) {
  if (n >= 8 && memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) return ImageFormat::kPng;
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return ImageFormat::kJpeg;
  if (n >= 2 && d[0] == 'B' && d[1] == 'M') return ImageFormat::kBmp;
  if (n >= 6 && (memcmp(d, "GIF87a", 6) == 0 || memcmp(d, "GIF89a", 6) == 0)) return ImageFormat::kGif;
  return std::nullopt;
}

uint32_t Le16(const uint8_t* p) {
  return p[0] | p[1] << 8;
}
uint32_t Le32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Why stb_image must not see these bytes as a BMP, or null. stb takes only a BMP whose header it
// knows (anything else it would try as other formats), and it decodes rows the file does not hold
// from nothing: a few bytes could cost seconds.
// `d` may hold only the header of a file of `total` bytes.
const char* BmpRefusal(const uint8_t* d, size_t n, size_t total) {
  if (n < 26 || d[0] != 'B' || d[1] != 'M') return "no header";
  const uint32_t header = Le32(d + 14);
  int64_t width, height, bits;
  if (header == 12) {
    width = Le16(d + 18);
    height = Le16(d + 20);
    bits = Le16(d + 24);
  } else if (header == 40 || header == 56 || header == 108 || header == 124) {
    if (n < 30) return "no header";
    width = static_cast<int32_t>(Le32(d + 18));
    height = static_cast<int32_t>(Le32(d + 22));
    bits = Le16(d + 28);
  } else {
    return "unknown header";
  }
  const int64_t rows = height < 0 ? -height : height;
  if (width <= 0 || rows == 0 || bits == 0) return "no pixels";
  const int64_t stride = (width * bits + 31) / 32 * 4;
  if (stride > static_cast<int64_t>(total) || rows > static_cast<int64_t>(total) / stride)
    return "fewer bytes than its rows need";
  return nullptr;
}

// A picture file larger than this is refused unread.
constexpr off_t kMaxFileBytes = 256 << 20;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// A regular file opened for reading, and its size; false with a diagnostic for a folder, a device
// or a file too large to be a picture.
bool OpenPictureFile(const std::string& path, FileDescriptor* fd, size_t* size) {
  *fd = FileDescriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (fd->get() < 0 || fstat(fd->get(), &st) != 0) {
    Diagnose("%s: cannot open (%s)", path.c_str(), strerror(errno));
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    Diagnose("%s: not a picture file", path.c_str());
    return false;
  }
  if (st.st_size > kMaxFileBytes) {
    Diagnose("%s: too large for a picture (%lld bytes)", path.c_str(), static_cast<long long>(st.st_size));
    return false;
  }
  *size = static_cast<size_t>(st.st_size);
  return true;
}

// Up to `want` bytes from the start of the file; fewer when it shrank while we read.
bool ReadFileStart(const FileDescriptor& fd, const std::string& path, size_t want,
                   std::vector<uint8_t>* bytes) {
  bytes->resize(want);
  size_t got = 0;
  while (got < bytes->size()) {
    const ssize_t n = pread(fd.get(), bytes->data() + got, bytes->size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Diagnose("%s: cannot read (%s)", path.c_str(), strerror(errno));
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes->resize(got);
  return true;
}

// The bytes of a regular file; false with a diagnostic for a folder, a device or a read error.
bool ReadPictureFile(const std::string& path, std::vector<uint8_t>* bytes) {
  FileDescriptor fd(-1);
  size_t size = 0;
  return OpenPictureFile(path, &fd, &size) && ReadFileStart(fd, path, size, bytes);
}

// Every header we read lies in this many bytes from the start, a JPEG's frame header mostly too.
constexpr size_t kHeaderBytes = 4096;

std::shared_ptr<Pixmap> FromRgba(const uint8_t* rgba, int w, int h) {
  auto p = Pixmap::CreateUncleared(w, h);
  if (!p) return nullptr;
  for (int y = 0; y < h; ++y) PremultiplyRgbaRow(rgba + static_cast<size_t>(y) * w * 4, p->Row(y), w);
  p->MarkDirty();
  return p;
}

// Each GIF frame becomes a bitmap of the whole picture, so a few hundred bytes naming a huge
// picture with many small frames would ask for gigabytes: all frames together get this budget.
constexpr int64_t kMaxGifPixels = 16LL * 1024 * 1024;
// A bitmap costs more than its pixels; a frame counts as at least this many.
constexpr int64_t kMinGifFramePixels = 32 * 32;

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

struct GifInput {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
};

int ReadGifBytes(GifFileType* gif, GifByteType* out, int want) {
  auto* in = static_cast<GifInput*>(gif->UserData);
  const size_t n = std::min(static_cast<size_t>(std::max(want, 0)), in->size - in->pos);
  memcpy(out, in->data + in->pos, n);
  in->pos += n;
  return static_cast<int>(n);
}

const char* GifError(int code) {
  const char* text = GifErrorString(code);
  return text ? text : "unknown error";
}

// Frames are composed over one canvas of the picture's size, which starts transparent. A frame
// draws its rectangle except the transparent colour; disposal 2 or 3 puts the rectangle back as
// it was before the frame. Controls (delay, disposal, transparent colour) stay until the next
// control block. Pixels the first frame leaves undrawn take the background colour, unless that
// is index 0.
class GifComposer {
 public:
  GifComposer(GifFileType* gif, const std::string& what) : gif_(gif), what_(what) {}

  std::optional<DecodedImage> Run() {
    const int w = gif_->SWidth, h = gif_->SHeight;
    if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > kMaxGifPixels) {
      Diagnose("%s: corrupt or oversized picture (GIF of %dx%d)", what_.c_str(), w, h);
      return std::nullopt;
    }
    canvas_.assign(static_cast<size_t>(w) * h, 0);
    const char* failure = nullptr;
    for (bool more = true; more && !failure;) {
      GifRecordType type = UNDEFINED_RECORD_TYPE;
      if (DGifGetRecordType(gif_, &type) == GIF_ERROR) {
        failure = GifError(gif_->Error);
        break;
      }
      switch (type) {
        case EXTENSION_RECORD_TYPE: failure = ReadExtension(); break;
        case IMAGE_DESC_RECORD_TYPE:
          if (!ReadFrame(&failure)) return std::nullopt;
          break;
        case TERMINATE_RECORD_TYPE: more = false; break;
        default: failure = "unknown block"; break;
      }
    }
    // Frames that came whole before the damage are kept.
    if (image_.frames.empty()) {
      Diagnose("%s: corrupt GIF (%s)", what_.c_str(), failure ? failure : "no frames");
      return std::nullopt;
    }
    return std::move(image_);
  }

 private:
  struct Area {
    int x = 0, y = 0, w = 0, h = 0;
  };

  const char* ReadExtension() {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) return GifError(gif_->Error);
    GraphicsControlBlock control;
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4 &&
        DGifExtensionToGCB(4, block + 1, &control) == GIF_OK) {
      transparent_ = control.TransparentColor;
      delayMs_ = control.DelayTime * 10;
      restore_ = control.DisposalMode == DISPOSE_BACKGROUND || control.DisposalMode == DISPOSE_PREVIOUS;
    }
    while (block)
      if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) return GifError(gif_->Error);
    return nullptr;
  }

  // False when the whole picture fails; `failure` set when decoding stops after earlier frames.
  bool ReadFrame(const char** failure) {
    if (DGifGetImageDesc(gif_) == GIF_ERROR) {
      *failure = GifError(gif_->Error);
      return true;
    }
    const int w = gif_->SWidth, h = gif_->SHeight;
    const int64_t cost = std::max<int64_t>(static_cast<int64_t>(w) * h, kMinGifFramePixels);
    if (static_cast<int64_t>(image_.frames.size() + 1) * cost > kMaxGifPixels) {
      Diagnose("%s: corrupt or oversized picture (GIF of %dx%d with more than %zu frames)", what_.c_str(), w,
               h, image_.frames.size());
      return false;
    }
    const GifImageDesc& desc = gif_->Image;
    const Area area{desc.Left, desc.Top, desc.Width, desc.Height};
    const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif_->SColorMap;
    if (area.x < 0 || area.y < 0 || area.w < 0 || area.h < 0 || area.x + area.w > w || area.y + area.h > h) {
      *failure = "frame outside the picture";
      return true;
    }
    if (!colours) {
      *failure = "no colour table";
      return true;
    }

    if (previousRestores_) Restore();
    Save(area);
    if (area.w == 0 || area.h == 0) {
      if (!SkipRaster()) {
        *failure = GifError(gif_->Error);
        return true;
      }
    } else if (!Draw(area, *colours)) {
      *failure = GifError(gif_->Error);
      return true;
    }
    if (image_.frames.empty()) FillBackground(area);
    previousRestores_ = restore_;

    auto frame = Pixmap::CreateUncleared(w, h);
    if (!frame) return false;
    for (int y = 0; y < h; ++y)
      memcpy(frame->Row(y), &canvas_[static_cast<size_t>(y) * w], static_cast<size_t>(w) * 4);
    frame->MarkDirty();
    image_.frames.push_back(ImageFrame{std::move(frame), delayMs_});
    return true;
  }

  bool Draw(const Area& area, const ColorMapObject& colours) {
    static constexpr int kPassStart[] = {0, 4, 2, 1}, kPassStep[] = {8, 8, 4, 2};
    const bool interlaced = gif_->Image.Interlace;
    std::vector<GifPixelType> line(static_cast<size_t>(area.w));
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass)
      for (int y = interlaced ? kPassStart[pass] : 0; y < area.h; y += interlaced ? kPassStep[pass] : 1) {
        if (DGifGetLine(gif_, line.data(), area.w) == GIF_ERROR) return false;
        uint32_t* row = &canvas_[static_cast<size_t>(area.y + y) * gif_->SWidth + area.x];
        for (int x = 0; x < area.w; ++x) {
          const int index = line[x];
          if (index == transparent_ || index >= colours.ColorCount) continue;
          const GifColorType& c = colours.Colors[index];
          row[x] = 0xFF000000u | (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
        }
      }
    return true;
  }

  bool SkipRaster() {
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif_, &codeSize, &block) == GIF_ERROR) return false;
    while (block)
      if (DGifGetCodeNext(gif_, &block) == GIF_ERROR) return false;
    return true;
  }

  void Save(const Area& area) {
    saved_.clear();
    savedArea_ = area;
    if (area.w == 0) return;
    for (int y = 0; y < area.h; ++y) {
      const uint32_t* row = &canvas_[static_cast<size_t>(area.y + y) * gif_->SWidth + area.x];
      saved_.insert(saved_.end(), row, row + area.w);
    }
  }

  void Restore() {
    const Area& a = savedArea_;
    if (a.w == 0) return;
    for (int y = 0; y < a.h; ++y)
      std::copy_n(&saved_[static_cast<size_t>(y) * a.w], a.w,
                  &canvas_[static_cast<size_t>(a.y + y) * gif_->SWidth + a.x]);
  }

  void FillBackground(const Area& drawn) {
    const int index = gif_->SBackGroundColor;
    if (index <= 0) return;
    const ColorMapObject* map = gif_->SColorMap;
    uint32_t colour = 0xFF000000u;
    if (map && index < map->ColorCount) {
      const GifColorType& c = map->Colors[index];
      colour |= (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
    }
    for (int y = 0; y < gif_->SHeight; ++y)
      for (int x = 0; x < gif_->SWidth; ++x) {
        const bool inside = x >= drawn.x && x < drawn.x + drawn.w && y >= drawn.y && y < drawn.y + drawn.h;
        if (!inside) canvas_[static_cast<size_t>(y) * gif_->SWidth + x] = colour;
      }
  }

  GifFileType* gif_;
  const std::string& what_;
  DecodedImage image_{ImageFormat::kGif, true, {}};
  std::vector<uint32_t> canvas_;
  std::vector<uint32_t> saved_;  // the last frame's rectangle before it was drawn
  Area savedArea_;
  int transparent_ = NO_TRANSPARENT_COLOR;
  int delayMs_ = 0;
  bool restore_ = false;
  bool previousRestores_ = false;
};

std::optional<DecodedImage> DecodeGif(const uint8_t* data, size_t size, const std::string& what) {
  GifInput input{data, size};
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&input, ReadGifBytes, &error));
  if (!gif) {
    Diagnose("%s: corrupt GIF (%s)", what.c_str(), GifError(error));
    return std::nullopt;
  }
  return GifComposer(gif.get(), what).Run();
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

namespace {

// The format of a picture of `total` bytes whose first `size` are at `data`; a diagnostic when there
// is none we read.
std::optional<ImageFormat> PictureFormat(const uint8_t* data, size_t size, size_t total,
                                         const std::string& what) {
  if (!data || size == 0 || total > static_cast<size_t>(INT32_MAX)) {
    Diagnose("%s: no picture data", what.c_str());
    return std::nullopt;
  }
  const auto format = Sniff(data, size);
  if (!format) Diagnose("%s: not a PNG, JPEG, BMP or GIF picture", what.c_str());
  return format;
}

}  // namespace

std::optional<DecodedImage> DecodeImage(const uint8_t* data, size_t size, const std::string& what) {
  const auto format = PictureFormat(data, size, size, what);
  if (!format) return std::nullopt;
  // Each format goes through its maintained decoder; stb_image is left the BMPs only.
  switch (*format) {
    case ImageFormat::kGif: return DecodeGif(data, size, what);
    case ImageFormat::kPng: return DecodePng(data, size, what);
    case ImageFormat::kJpeg: return DecodeJpeg(data, size, what);
    case ImageFormat::kBmp: break;
  }
  if (const char* refusal = BmpRefusal(data, size, size)) {
    Diagnose("%s: corrupt BMP (%s)", what.c_str(), refusal);
    return std::nullopt;
  }
  const int len = static_cast<int>(size);
  int w = 0, h = 0, channels = 0;
  // A top-down picture's height comes negative.
  if (!stbi_info_from_memory(data, len, &w, &h, &channels) ||
      static_cast<int64_t>(w) * std::abs(h) > Pixmap::kMaxPixels) {
    Diagnose("%s: corrupt or oversized picture (%s)", what.c_str(), stbi_failure_reason());
    return std::nullopt;
  }
  DecodedImage image{*format, channels == 2 || channels == 4, {}};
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
  std::vector<uint8_t> bytes;
  if (!ReadPictureFile(nativePath, &bytes)) return std::nullopt;
  return DecodeImage(bytes.data(), bytes.size(), nativePath);
}

namespace {

std::optional<ImageSize> ReadGifSize(const uint8_t* d, size_t n, const std::string& what) {
  if (n < 13) {
    Diagnose("%s: corrupt GIF (no screen descriptor)", what.c_str());
    return std::nullopt;
  }
  const int w = static_cast<int>(Le16(d + 6)), h = static_cast<int>(Le16(d + 8));
  if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > kMaxGifPixels) {
    Diagnose("%s: corrupt or oversized picture (GIF of %dx%d)", what.c_str(), w, h);
    return std::nullopt;
  }
  return ImageSize{ImageFormat::kGif, w, h};
}

// `data` holds the first `size` bytes of a picture of `total`; `*needMore` asks for more of them.
std::optional<ImageSize> ProbeImage(const uint8_t* data, size_t size, size_t total, const std::string& what,
                                    bool* needMore) {
  *needMore = false;
  const auto format = PictureFormat(data, size, total, what);
  if (!format) return std::nullopt;
  switch (*format) {
    case ImageFormat::kGif: return ReadGifSize(data, size, what);
    case ImageFormat::kPng: return ReadPngSize(data, size, what);
    case ImageFormat::kJpeg: return ReadJpegSize(data, size, total, what, needMore);
    case ImageFormat::kBmp: break;
  }
  if (const char* refusal = BmpRefusal(data, size, total)) {
    Diagnose("%s: corrupt BMP (%s)", what.c_str(), refusal);
    return std::nullopt;
  }
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels) ||
      static_cast<int64_t>(w) * std::abs(h) > Pixmap::kMaxPixels) {
    Diagnose("%s: corrupt or oversized picture (%s)", what.c_str(), stbi_failure_reason());
    return std::nullopt;
  }
  // stb gives a top-down picture's height as stored, negative.
  return ImageSize{ImageFormat::kBmp, w, std::abs(h)};
}

}  // namespace

std::optional<ImageSize> ReadImageSize(const uint8_t* data, size_t size, const std::string& what) {
  bool needMore = false;
  return ProbeImage(data, size, size, what, &needMore);
}

std::optional<ImageSize> ReadImageFileSize(const std::string& nativePath) {
  FileDescriptor fd(-1);
  size_t size = 0;
  std::vector<uint8_t> bytes;
  if (!OpenPictureFile(nativePath, &fd, &size) ||
      !ReadFileStart(fd, nativePath, std::min(size, kHeaderBytes), &bytes))
    return std::nullopt;
  bool needMore = false;
  auto found = ProbeImage(bytes.data(), bytes.size(), size, nativePath, &needMore);
  if (needMore) {  // a JPEG with long segments before its frame header
    if (!ReadFileStart(fd, nativePath, size, &bytes)) return std::nullopt;
    found = ProbeImage(bytes.data(), bytes.size(), bytes.size(), nativePath, &needMore);
  }
  return found;
}

}  // namespace platform::gfx
