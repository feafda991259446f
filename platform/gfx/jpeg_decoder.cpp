#include "platform/gfx/jpeg_decoder.h"

// jpeglib.h wants FILE and size_t declared first.
#include <csetjmp>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <vector>

#include "platform/gfx/diagnostics.h"

namespace platform::gfx {

namespace {

// A progressive picture can hold any number of scans, each a pass over the whole picture: a few
// kilobytes could keep the decoder busy for minutes. Real pictures have about ten.
constexpr int kMaxScans = 500;

struct JpegErrors {
  jpeg_error_mgr pub;  // first: libjpeg sees only this part
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool truncated;
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  cinfo->err->format_message(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings do not stop libjpeg. Rows asking for bits past the end of the data do stop us, since
// the rest of the picture would be grey; a missing end marker alone loses nothing.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_HIT_MARKER)
    reinterpret_cast<JpegErrors*>(cinfo->err)->truncated = true;
}

void OnProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    snprintf(errors->message, sizeof errors->message, "more than %d scans", kMaxScans);
    std::longjmp(errors->jump, 1);
  }
}

// Everything a decode touches lives here, outside the frame that calls setjmp, so a jump out of
// libjpeg skips no destructor and finds every value as it was last written.
struct JpegJob {
  JpegJob() {
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = OnError;
    errors.pub.emit_message = OnMessage;
    errors.message[0] = '\0';
    errors.truncated = false;
    progress.progress_monitor = OnProgress;
  }
  ~JpegJob() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
  JpegJob(const JpegJob&) = delete;
  JpegJob& operator=(const JpegJob&) = delete;

  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  jpeg_progress_mgr progress{};
  bool created = false;
  bool oversized = false;
  std::vector<uint8_t> row;
  std::shared_ptr<Pixmap> pixels;
};

// Straight RGBA from libjpeg's CMYK. Adobe's files store the inks inverted.
void CmykToRgba(uint8_t* p, int width, bool inverted) {
  for (int x = 0; x < width; ++x, p += 4) {
    const uint32_t k = inverted ? p[3] : 255 - p[3];
    for (int i = 0; i < 3; ++i) {
      const uint32_t c = inverted ? p[i] : 255 - p[i];
      p[i] = static_cast<uint8_t>((c * k + 127) / 255);
    }
    p[3] = 255;
  }
}

// False when libjpeg gave up (the reason in job.errors.message) or the picture is too big.
bool RunDecoder(JpegJob& job, const uint8_t* data, size_t size) {
  if (setjmp(job.errors.jump)) return false;
  jpeg_create_decompress(&job.cinfo);
  job.created = true;
  job.cinfo.progress = &job.progress;
  jpeg_mem_src(&job.cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&job.cinfo, TRUE);
  const bool cmyk = job.cinfo.jpeg_color_space == JCS_CMYK || job.cinfo.jpeg_color_space == JCS_YCCK;
  job.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  const int64_t w = job.cinfo.image_width, h = job.cinfo.image_height;
  if (w <= 0 || h <= 0 || w * h > Pixmap::kMaxPixels) {
    job.oversized = true;
    return false;
  }
  jpeg_start_decompress(&job.cinfo);
  const int width = static_cast<int>(job.cinfo.output_width);
  if (job.cinfo.output_components != 4 || job.cinfo.output_width != w || job.cinfo.output_height != h) {
    snprintf(job.errors.message, sizeof job.errors.message, "unexpected output layout");
    return false;
  }
  job.pixels = Pixmap::CreateUncleared(width, static_cast<int>(h));
  if (!job.pixels) {
    snprintf(job.errors.message, sizeof job.errors.message, "no memory for the pixels");
    return false;
  }
  job.row.resize(static_cast<size_t>(width) * 4);
  while (job.cinfo.output_scanline < job.cinfo.output_height && !job.errors.truncated) {
    const int y = static_cast<int>(job.cinfo.output_scanline);
    JSAMPROW rows[] = {job.row.data()};
    if (jpeg_read_scanlines(&job.cinfo, rows, 1) != 1) break;
    if (cmyk) CmykToRgba(job.row.data(), width, job.cinfo.saw_Adobe_marker);
    PremultiplyRgbaRow(job.row.data(), job.pixels->Row(y), width);
  }
  if (job.errors.truncated || job.cinfo.output_scanline < job.cinfo.output_height) {
    snprintf(job.errors.message, sizeof job.errors.message, "the data ends early");
    return false;
  }
  jpeg_finish_decompress(&job.cinfo);
  return true;
}

bool IsFrameHeader(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

uint32_t Be16(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 8 | p[1];
}

}  // namespace

std::optional<DecodedImage> DecodeJpeg(const uint8_t* data, size_t size, const std::string& what) {
  JpegJob job;
  if (!RunDecoder(job, data, size)) {
    if (job.oversized) {
      Diagnose("%s: oversized picture (JPEG of %ux%u)", what.c_str(), job.cinfo.image_width,
               job.cinfo.image_height);
    } else {
      Diagnose("%s: corrupt JPEG (%s)", what.c_str(), job.errors.message[0] ? job.errors.message : "?");
    }
    return std::nullopt;
  }
  job.pixels->MarkDirty();
  DecodedImage image{ImageFormat::kJpeg, false, {}};
  image.frames.push_back(ImageFrame{std::move(job.pixels), 0});
  return image;
}

std::optional<ImageSize> ReadJpegSize(const uint8_t* data, size_t size, size_t total, const std::string& what,
                                      bool* needMore) {
  *needMore = false;
  if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) {
    Diagnose("%s: corrupt JPEG (no start marker)", what.c_str());
    return std::nullopt;
  }
  // Markers as libjpeg finds them: bytes before a marker and fill bytes are passed over.
  for (size_t pos = 2;;) {
    while (pos < size && data[pos] != 0xFF) ++pos;
    while (pos < size && data[pos] == 0xFF) ++pos;
    if (pos >= size) break;
    const uint8_t marker = data[pos++];
    if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0xD9 || marker == 0xDA) {
      Diagnose("%s: corrupt JPEG (no frame header before the data)", what.c_str());
      return std::nullopt;
    }
    if (pos + 2 > size) break;
    const uint32_t length = Be16(data + pos);
    if (length < 2) {
      Diagnose("%s: corrupt JPEG (a segment of %u bytes)", what.c_str(), length);
      return std::nullopt;
    }
    if (IsFrameHeader(marker)) {
      if (length < 8) {
        Diagnose("%s: corrupt JPEG (a frame header of %u bytes)", what.c_str(), length);
        return std::nullopt;
      }
      if (pos + 7 > size) break;
      const uint32_t h = Be16(data + pos + 3), w = Be16(data + pos + 5);
      if (w == 0 || h == 0 || w > JPEG_MAX_DIMENSION || h > JPEG_MAX_DIMENSION) {
        Diagnose("%s: corrupt JPEG (a picture of %ux%u)", what.c_str(), w, h);
        return std::nullopt;
      }
      if (static_cast<int64_t>(w) * h > Pixmap::kMaxPixels) {
        Diagnose("%s: oversized picture (JPEG of %ux%u)", what.c_str(), w, h);
        return std::nullopt;
      }
      return ImageSize{ImageFormat::kJpeg, static_cast<int>(w), static_cast<int>(h)};
    }
    pos += length;
  }
  if (size < total) {
    *needMore = true;
    return std::nullopt;
  }
  Diagnose("%s: corrupt JPEG (no frame header)", what.c_str());
  return std::nullopt;
}

}  // namespace platform::gfx
