// The PNG reader, row by row, against libpng's simplified reader: the same pixels for every kind
// of PNG, the same refusals for damaged ones, and transparent rows never made resident.
#include "platform/gfx/png_decoder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/image_decoder.h"
#include "platform/gfx/tests/png_chunks.h"

namespace {

using platform::gfx::DecodePng;

// What a test picture holds: its kind, and the chunks beside its pixels.
struct Kind {
  const char* name;
  int colorType;
  int bitDepth;
  int width = 23;
  int height = 9;
  bool interlaced = false;
  bool keyed = false;  // a tRNS chunk: alphas of a palette, or a transparent gray or colour
  double gamma = 0;    // a gAMA chunk when not 0
  bool srgb = false;
  bool iccp = false;  // a profile libpng finds wrong: it warns and reads on
  bool chrm = false;  // primaries other than sRGB's
  bool sbit = false;
  bool badAncillaryCrc = false;  // the gAMA chunk's checksum broken
};

// Sample values of the picture, kept to a few so a tRNS key meets some pixels.
uint32_t Sample(uint32_t seed, int bits) {
  const uint32_t top = (1u << bits) - 1, kinds[] = {0, top, top / 3, top / 2 + 1, 17 & top};
  const uint32_t h = seed * 2654435761u;
  return (h >> 29) < 5 ? kinds[h >> 29] : (h >> 7) & top;
}

struct Writer {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<uint8_t> bytes;
  ~Writer() { png_destroy_write_struct(&png, &info); }
};

void Append(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// Every frame local to this function is plain data, so a libpng error may jump back to it.
bool WriteGuarded(Writer* w, const Kind* k, const std::vector<std::vector<uint8_t>>* rows) {
  if (setjmp(png_jmpbuf(w->png))) return false;
  png_set_write_fn(w->png, &w->bytes, Append, nullptr);
  png_set_IHDR(w->png, w->info, k->width, k->height, k->bitDepth, k->colorType,
               k->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  png_byte alphas[256];
  for (int i = 0; i < 256; ++i) {
    palette[i] = png_color{static_cast<png_byte>(i * 7), static_cast<png_byte>(255 - i),
                           static_cast<png_byte>(i * 53)};
    alphas[i] = static_cast<png_byte>(i % 5 == 0 ? 0 : i % 5 == 1 ? 255 : i * 37);
  }
  const int entries = 1 << std::min(k->bitDepth, 8);
  if (k->colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(w->png, w->info, palette, entries);
  if (k->keyed) {
    png_color_16 key{};
    key.gray = static_cast<png_uint_16>(17 & ((1u << k->bitDepth) - 1));
    key.red = key.green = key.blue = static_cast<png_uint_16>((1u << k->bitDepth) - 1);
    if (k->colorType == PNG_COLOR_TYPE_PALETTE)
      png_set_tRNS(w->png, w->info, alphas, entries * 3 / 4, nullptr);
    else
      png_set_tRNS(w->png, w->info, nullptr, 1, &key);
  }
  if (k->gamma != 0) png_set_gAMA(w->png, w->info, k->gamma);
  if (k->srgb) png_set_sRGB(w->png, w->info, PNG_sRGB_INTENT_PERCEPTUAL);
  if (k->chrm) png_set_cHRM(w->png, w->info, 0.3457, 0.3585, 0.7347, 0.2653, 0.1596, 0.8404, 0.0366, 0.0001);
  if (k->sbit) {
    png_color_8 bits{5, 6, 5, 4, 4};
    png_set_sBIT(w->png, w->info, &bits);
  }
  png_write_info(w->png, w->info);
  const int passes = png_set_interlace_handling(w->png);
  for (int pass = 0; pass < passes; ++pass)
    for (const auto& row : *rows) png_write_row(w->png, row.data());
  png_write_end(w->png, w->info);
  return true;
}

using png_chunks::Crc32;
using png_chunks::PutBig32;

// A profile that claims 200 bytes and holds 132: libpng reports it and ignores the chunk.
void AddBadProfile(std::vector<uint8_t>* png) {
  std::vector<uint8_t> profile(132, 0);
  profile[3] = 200;
  // Name, its end, compression method, then a zlib stream of one stored block.
  std::vector<uint8_t> chunk = {0, 0, 0,    0,    'i',  'C', 'C', 'P', 'x',
                                0, 0, 0x78, 0x01, 0x01, 132, 0,   123, 0xFF};
  chunk.insert(chunk.end(), profile.begin(), profile.end());
  uint32_t a = 1, b = 0;
  for (uint8_t v : profile) b = (b + (a = (a + v) % 65521)) % 65521;
  chunk.resize(chunk.size() + 8);
  PutBig32(&chunk[chunk.size() - 8], b << 16 | a);
  PutBig32(&chunk[0], static_cast<uint32_t>(chunk.size() - 12));
  PutBig32(&chunk[chunk.size() - 4], Crc32(&chunk[4], chunk.size() - 8));
  png->insert(png->begin() + 33, chunk.begin(), chunk.end());  // after the header chunk
}

// The chunk of `type` (its length field's offset), or npos.
size_t FindChunk(const std::vector<uint8_t>& png, const char* type) {
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    if (memcmp(&png[at + 4], type, 4) == 0) return at;
    at += 12 + length;
  }
  return std::string::npos;
}

std::vector<uint8_t> MakePng(const Kind& k) {
  const int channels = k.colorType == PNG_COLOR_TYPE_RGB_ALPHA    ? 4
                       : k.colorType == PNG_COLOR_TYPE_RGB        ? 3
                       : k.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                  : 1;
  const int rowBytes = (k.width * channels * k.bitDepth + 7) / 8;
  std::vector<std::vector<uint8_t>> rows(k.height, std::vector<uint8_t>(rowBytes));
  uint32_t seed = 1;
  for (int y = 0; y < k.height; ++y) {
    for (int x = 0; x < k.width; ++x)
      for (int c = 0; c < channels; ++c) {
        const bool alpha = (k.colorType & PNG_COLOR_MASK_ALPHA) && c == channels - 1;
        // The first and last rows' pixels are all invisible, their colours not.
        uint32_t v = alpha && (y == 0 || y == k.height - 1) ? 0 : Sample(seed++, k.bitDepth);
        if (k.keyed && k.colorType != PNG_COLOR_TYPE_PALETTE && x % 7 == 3)  // the transparent one
          v = k.colorType == PNG_COLOR_TYPE_GRAY ? 17 & ((1u << k.bitDepth) - 1) : (1u << k.bitDepth) - 1;
        const int bit = (x * channels + c) * k.bitDepth;
        if (k.bitDepth == 16) {
          rows[y][bit / 8] = static_cast<uint8_t>(v >> 8);
          rows[y][bit / 8 + 1] = static_cast<uint8_t>(v);
        } else {
          rows[y][bit / 8] |= static_cast<uint8_t>(v << (8 - k.bitDepth - bit % 8));
        }
      }
  }
  Writer w;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  w.info = png_create_info_struct(w.png);
  EXPECT_TRUE(WriteGuarded(&w, &k, &rows)) << k.name;
  if (k.iccp) AddBadProfile(&w.bytes);
  if (k.badAncillaryCrc) w.bytes[FindChunk(w.bytes, "gAMA") + 12] ^= 1;  // its checksum
  return w.bytes;
}

// What libpng's simplified reader gives, premultiplied as the programs draw it.
std::optional<std::vector<uint32_t>> SimplifiedRead(const std::vector<uint8_t>& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  std::vector<uint32_t> out(rgba.size() / 4);
  platform::gfx::PremultiplyRgbaRow(rgba.data(), out.data(), static_cast<int>(out.size()));
  return out;
}

// DecodePng's pixels in the same order, or nothing with its diagnostic.
std::optional<std::vector<uint32_t>> RowRead(const std::vector<uint8_t>& png, std::string* log) {
  testing::internal::CaptureStderr();
  auto decoded = DecodePng(png.data(), png.size(), "case");
  *log = testing::internal::GetCapturedStderr();
  if (!decoded) return std::nullopt;
  const auto& p = *decoded->frames.front().pixels;
  std::vector<uint32_t> out;
  for (int y = 0; y < p.height(); ++y) out.insert(out.end(), p.Row(y), p.Row(y) + p.width());
  return out;
}

}  // namespace

// Every kind of PNG the programs meet: pixels equal to the simplified reader's, byte for byte,
// gamma correction included.
TEST(PngRows, EveryKindGivesTheSimplifiedReadersPixels) {
  const Kind kinds[] = {
      {"palette 8-bit with alphas", PNG_COLOR_TYPE_PALETTE, 8, 23, 9, false, true},
      {"palette 4-bit with alphas", PNG_COLOR_TYPE_PALETTE, 4, 23, 9, false, true},
      {"palette 1-bit", PNG_COLOR_TYPE_PALETTE, 1},
      {"palette 2-bit interlaced with alphas", PNG_COLOR_TYPE_PALETTE, 2, 23, 9, true, true},
      {"gray 8-bit", PNG_COLOR_TYPE_GRAY, 8},
      {"gray 1-bit", PNG_COLOR_TYPE_GRAY, 1},
      {"gray 4-bit with a transparent gray", PNG_COLOR_TYPE_GRAY, 4, 23, 9, false, true},
      {"gray 16-bit", PNG_COLOR_TYPE_GRAY, 16},
      {"gray 16-bit with sRGB", PNG_COLOR_TYPE_GRAY, 16, 23, 9, false, false, 0, true},
      {"gray+alpha 8-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {"gray+alpha 16-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
      {"rgb 8-bit", PNG_COLOR_TYPE_RGB, 8},
      {"rgb 8-bit with a transparent colour", PNG_COLOR_TYPE_RGB, 8, 23, 9, false, true},
      {"rgb 16-bit", PNG_COLOR_TYPE_RGB, 16},
      {"rgb 16-bit with a transparent colour", PNG_COLOR_TYPE_RGB, 16, 23, 9, false, true},
      {"rgba 8-bit", PNG_COLOR_TYPE_RGB_ALPHA, 8},
      {"rgba 8-bit, one pixel", PNG_COLOR_TYPE_RGB_ALPHA, 8, 1, 1},
      {"rgba 8-bit, one column", PNG_COLOR_TYPE_RGB_ALPHA, 8, 1, 30},
      {"rgba 16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16},
      {"rgba 8-bit interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, 37, 21, true},
      // The simplified reader gives this one's last row as a copy of the row above it; read the
      // same way here, as interlaced pictures are read whole.
      {"rgba 16-bit interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, 5, 3, true},
      {"rgba 8-bit, gamma 1/2.2", PNG_COLOR_TYPE_RGB_ALPHA, 8, 23, 9, false, false, 1 / 2.2},
      {"rgba 8-bit, gamma 1.0", PNG_COLOR_TYPE_RGB_ALPHA, 8, 23, 9, false, false, 1.0},
      {"rgba 8-bit, gamma 0.7", PNG_COLOR_TYPE_RGB_ALPHA, 8, 23, 9, false, false, 0.7},
      {"rgba 16-bit, gamma 1/2.2", PNG_COLOR_TYPE_RGB_ALPHA, 16, 23, 9, false, false, 1 / 2.2},
      {"rgba 16-bit, gamma 0.7", PNG_COLOR_TYPE_RGB_ALPHA, 16, 23, 9, false, false, 0.7},
      {"palette, gamma 1.0", PNG_COLOR_TYPE_PALETTE, 8, 23, 9, false, true, 1.0},
      {"gray+alpha 8-bit, gamma 0.6", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 23, 9, false, false, 0.6},
      {"rgb 8-bit with sRGB", PNG_COLOR_TYPE_RGB, 8, 23, 9, false, false, 0, true},
      {"rgba 8-bit with sRGB and gamma", PNG_COLOR_TYPE_RGB_ALPHA, 8, 23, 9, false, false, 1 / 2.2, true},
      {"rgba 8-bit with a bad profile", PNG_COLOR_TYPE_RGB_ALPHA, 8, 23, 9, false, false, 0, false, true},
      {"rgba 8-bit with other primaries", PNG_COLOR_TYPE_RGB_ALPHA, 8, 23, 9, false, false, 0, false, false,
       true},
      {"rgb 8-bit with significant bits", PNG_COLOR_TYPE_RGB, 8, 23, 9, false, false, 0, false, false, false,
       true},
      {"rgba 8-bit, gamma 1.0 with a broken checksum", PNG_COLOR_TYPE_RGB_ALPHA, 8, 23, 9, false, false, 1.0,
       false, false, false, false, true},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    const std::vector<uint8_t> png = MakePng(k);
    const auto expected = SimplifiedRead(png);
    ASSERT_TRUE(expected);
    std::string log;
    const auto got = RowRead(png, &log);
    ASSERT_TRUE(got) << log;
    EXPECT_EQ(log, "");
    ASSERT_EQ(got->size(), expected->size());
    EXPECT_EQ(memcmp(got->data(), expected->data(), got->size() * 4), 0);
  }
}

// Damaged pictures: refused where the simplified reader refuses them, with a diagnostic and
// nothing else; a damaged ancillary chunk is read past, as there.
TEST(PngRows, DamagedPicturesAreRefusedAsTheSimplifiedReaderRefusesThem) {
  const std::vector<uint8_t> plain = MakePng({"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, 40, 30});
  const std::vector<uint8_t> laced = MakePng({"laced", PNG_COLOR_TYPE_RGB_ALPHA, 8, 40, 30, true});
  const size_t data = FindChunk(plain, "IDAT");
  auto cut = [](std::vector<uint8_t> b, size_t keep) {
    b.resize(keep);
    return b;
  };
  auto flip = [](std::vector<uint8_t> b, size_t at) {
    b[at] ^= 0x55;
    return b;
  };
  auto withCrc = [](std::vector<uint8_t> b, size_t chunk) {  // the chunk's checksum made right
    const uint32_t length = b[chunk] << 24 | b[chunk + 1] << 16 | b[chunk + 2] << 8 | b[chunk + 3];
    PutBig32(&b[chunk + 8 + length], Crc32(&b[chunk + 4], length + 4));
    return b;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool reads;
  };
  const Case cases[] = {
      {"cut in the middle of its pixels", cut(plain, data + 8 + (plain.size() - data) / 2), false},
      {"cut before its pixels", cut(plain, data + 4), false},
      {"cut in the middle of an interlaced picture", cut(laced, laced.size() / 2), false},
      {"without its end chunk", cut(plain, plain.size() - 12), true},
      {"a byte of its pixels changed", flip(plain, data + 20), false},
      {"its compressed pixels damaged, the checksum right", withCrc(flip(plain, data + 9), data), false},
      {"its compressed pixels changed near their end, the checksum right",
       withCrc(flip(plain, plain.size() - 30), data), true},
      {"its header's checksum broken", flip(plain, 29), false},
      {"no signature", flip(plain, 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto expected = SimplifiedRead(c.bytes);
    std::string log;
    const auto got = RowRead(c.bytes, &log);
    ASSERT_EQ(got.has_value(), expected.has_value()) << log;
    EXPECT_EQ(got.has_value(), c.reads) << log;
    if (got) {
      EXPECT_EQ(*got, *expected);
      continue;
    }
    EXPECT_NE(log.find("[gfx] case: corrupt PNG ("), std::string::npos) << log;
  }
}

// A tall picture with transparent bands above and below its figure: the bands' pages of the
// picture's memory are never made, and read as the transparent pixels they are.
TEST(PngRows, TransparentRowsAreNeverMadeResident) {
  constexpr int kWidth = 256, kHeight = 600, kTop = 200, kBottom = 400;  // 4 rows a page
  std::vector<uint8_t> rgba(kWidth * kHeight * 4);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = &rgba[(y * kWidth + x) * 4];
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = 90;
      p[3] = y >= kTop && y < kBottom ? 200 : 0;  // colours under no alpha, as drawing tools leave
    }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
  std::vector<uint8_t> png(size);
  ASSERT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr));

  auto decoded = DecodePng(png.data(), size, "tall");
  ASSERT_TRUE(decoded);
  auto& pixels = *decoded->frames.front().pixels;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  ASSERT_EQ(reinterpret_cast<uintptr_t>(pixels.bits()) % page, 0u) << "a mapping of its own";
  const size_t pages = (pixels.byteSize() + page - 1) / page;
  auto expectBandsAbsent = [&] {
    std::vector<unsigned char> resident(pages);
    ASSERT_EQ(mincore(pixels.bits(), pixels.byteSize(), resident.data()), 0);
    for (size_t i = 0; i < pages; ++i) {
      const size_t firstRow = i * page / pixels.stride(), lastRow = ((i + 1) * page - 1) / pixels.stride();
      if (lastRow < kTop || firstRow >= kBottom)
        EXPECT_FALSE(resident[i] & 1) << "page " << i << " of a transparent band";
      else
        EXPECT_TRUE(resident[i] & 1) << "page " << i << " of the figure";
    }
  };
  auto expectPixels = [&] {
    const auto expected = SimplifiedRead(png);
    ASSERT_TRUE(expected);
    for (int y = 0; y < kHeight; ++y)
      ASSERT_EQ(memcmp(pixels.Row(y), expected->data() + y * kWidth, kWidth * 4), 0) << "row " << y;
  };
  expectBandsAbsent();
  expectPixels();
  // Reading the bands maps only the system's zero page; giving back zero pages, as the image lists do
  // after a decode, leaves them absent and the pixels the same.
  pixels.GiveBackZeroPages();
  expectBandsAbsent();
  expectPixels();
}
