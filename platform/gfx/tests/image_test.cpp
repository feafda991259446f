// Decoding of each picture format and the GDI+ calls on the pictures.
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>

#include "platform/gfx/gdiplus.h"
#include "platform/gfx/image_decoder.h"
#include "platform/gfx/tests/libjpeg_picture.h"
#include "platform/gfx/tests/png_chunks.h"
#include "platform/gfx/window_surface.h"
#include "platform/win/wstr.h"
#include "testing/gfx_fixture.h"
#include "tools/art/gif_writer.h"
#include "tools/art/sketch.h"

using gfx_test::Argb;
using gfx_test::Near;
using gfx_test::Surface;
using namespace Gdiplus;

namespace {

// A picture handed over the way the programs hand resource bytes to GDI+: copied into a global
// block, read through a stream on it.
std::unique_ptr<Bitmap> FromBytes(const std::vector<uint8_t>& bytes) {
  // The block is copied into only when there are bytes, because data() of an empty vector may be
  // null. An empty input still goes through the stream and the decoder, which is how the empty
  // case in BadDataFailsWithADiagnostic gets there.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes.size());
  if (!bytes.empty()) memcpy(GlobalLock(block), bytes.data(), bytes.size());
  IStream* stream = nullptr;
  // FALSE leaves the block with the caller, so releasing the stream does not free it and
  // GlobalFree below must. Both are gone before the bitmap is returned, so the pixels the tests
  // read afterwards may not depend on the source bytes.
  EXPECT_EQ(CreateStreamOnHGlobal(block, FALSE, &stream), S_OK);
  std::unique_ptr<Bitmap> bitmap(Bitmap::FromStream(stream));
  stream->Release();
  GlobalUnlock(block);
  EXPECT_EQ(GlobalFree(block), nullptr);
  return bitmap;
}

// Uses EXPECT because ASSERT only compiles in functions returning void. If GetPixel fails, the
// test is marked failed and the comparison goes on with a default Color.
Color PixelOf(Bitmap& b, int x, int y) {
  Color c;
  EXPECT_EQ(b.GetPixel(x, y, &c), Ok);
  return c;
}

// Two pixels: opaque red, and blue at half alpha.
std::vector<uint8_t> TwoPixelPng() {
  // Sketch pixels hold premultiplied alpha: full blue at alpha 128 is stored as 128, not 255. Code
  // that reads them back straight, such as GetPixel, must therefore give a blue near 255.
  art::Sketch s(2, 1);
  s.pixels()->Row(0)[0] = Argb(255, 255, 0, 0);
  s.pixels()->Row(0)[1] = Argb(128, 0, 0, 128);
  s.pixels()->MarkDirty();
  return s.Png();
}

// Builds a w x h picture of one colour, three bytes a pixel, and encodes it at quality 95. JPEG is
// lossy, so tests compare its colours with a tolerance, not exactly.
std::vector<uint8_t> Jpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < w * h; ++i) rgb.insert(rgb.end(), {r, g, b});
  std::vector<uint8_t> out;
  stbi_write_jpg_to_func(
      [](void* ctx, void* data, int size) {
        // The encoder may hand over its output in several pieces, so each one is appended to the
        // vector passed as context.
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &out, w, h, 3, rgb.data(), 95);
  return out;
}

// A 2 x 2, 24-bit bottom-up BMP: top row red, bottom row green.
std::vector<uint8_t> Bmp24() {
  // The length field says 70: 54 bytes of headers and two rows of 8. A row has 2 x 3 = 6 colour
  // bytes and is padded to a multiple of four. JpegClaiming's BMP counterparts patch the height at
  // offset 22 of this header.
  std::vector<uint8_t> b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                            40,  0,   0,  0, 2, 0, 0, 0, 2, 0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0,
                            16,  0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0};
  const uint8_t rows[] = {0, 255, 0,   0, 255, 0,   0, 0,   // bottom row first, padded to 8 bytes
                          0, 0,   255, 0, 0,   255, 0, 0};  // B, G, R order
  b.insert(b.end(), rows, rows + sizeof rows);
  return b;
}

// GIFs written by hand, for what our encoder never writes: a four-colour table (black, red, green,
// blue) and frames at any place with any disposal.
void Put16(std::vector<uint8_t>& g, int v) {
  // GIF numbers are little-endian: 258 goes out as 2, then 1. Values above 65535 lose their upper
  // bits.
  g.push_back(static_cast<uint8_t>(v));
  g.push_back(static_cast<uint8_t>(v >> 8));
}

// Writes the signature, the screen size and the global colour table, 25 bytes in all. In 0x81 the
// top bit announces the table and the low bits, 1, give its size as 2^(1+1) = 4 colours. The
// caller adds the frames with PutFrame and then the 0x3B trailer.
std::vector<uint8_t> GifStart(int w, int h) {
  std::vector<uint8_t> g = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(g, w);
  Put16(g, h);
  g.insert(g.end(), {0x81, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
  return g;
}

// Each colour index goes out as a 3-bit code after a clear code, so the code size never grows.
void PutFrame(std::vector<uint8_t>& g, int x, int y, int w, int h, int disposal,
              const std::vector<int>& indexes) {
  // The graphic control block comes first, as it applies to the image after it. Disposal sits in
  // bits 2 to 4 of its flags, so disposal 3 is written as 12. The delay is zero and no transparent
  // index is switched on. 0x2C then opens the image descriptor.
  g.insert(g.end(), {0x21, 0xF9, 4, static_cast<uint8_t>(disposal << 2), 0, 0, 0, 0, 0x2C});
  for (int v : {x, y, w, h}) Put16(g, v);
  // The 0 means no local colour table and no interlacing. The 2 is the minimum code size, which
  // makes the first codes 3 bits wide, with 4 as the clear code and 5 as the end code.
  g.insert(g.end(), {0, 2});
  std::vector<uint8_t> data;
  uint32_t bits = 0;
  int count = 0;
  // Packs codes from the low bit up and sends out each full byte. For a frame of the single index
  // 1 the codes are 4, 1, 5: 4 + (1 << 3) + (5 << 6) = 0x14C, so 0x4C goes out here and the
  // remaining 0x01 after the loop.
  auto put = [&](uint32_t code) {
    bits |= code << count;
    for (count += 3; count >= 8; count -= 8, bits >>= 8) data.push_back(static_cast<uint8_t>(bits));
  };
  for (int i : indexes) {
    // Clearing before every index empties the decoder's table, so it never fills up to where codes
    // become 4 bits wide.
    put(4);
    put(i);
  }
  put(5);
  if (count) data.push_back(static_cast<uint8_t>(bits));
  // All data goes into one sub-block whose length is a single byte, so it may hold at most 255
  // bytes. At 6 bits an index plus 3 for the end code, that is enough for 339 pixels; a larger
  // frame would need splitting into several sub-blocks.
  g.push_back(static_cast<uint8_t>(data.size()));
  g.insert(g.end(), data.begin(), data.end());
  // An empty sub-block ends the image data.
  g.push_back(0);
}

// A few hundred bytes that ask for frames x w x h pixels.
std::vector<uint8_t> GifOfTinyFrames(int w, int h, int frames) {
  // Each frame covers one pixel and takes 23 bytes, but every composed frame is as large as the
  // screen. The cost of decoding therefore grows with w x h x frames while the file hardly grows.
  auto g = GifStart(w, h);
  for (int i = 0; i < frames; ++i) PutFrame(g, 0, 0, 1, 1, 0, {1});
  g.push_back(0x3B);
  return g;
}

// Restore-to-previous frames on a tall picture, which made the old decoder read before its buffer.
const std::vector<uint8_t> kRestoreCrashGif = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0xbd, 0x00, 0xdf, 0x79, 0xa9, 0x97, 0x53, 0x43, 0x05, 0xff, 0xbe,
    0x21, 0x00, 0x30, 0x03, 0x01, 0x00, 0x21, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0xbd, 0x00, 0x3f, 0x71,
    0x07, 0x00, 0x05, 0xff, 0xbe, 0x01, 0x00, 0x68, 0x00, 0x21, 0xf9, 0x04, 0x2c, 0x0a, 0x00, 0x1f, 0x00,
    0x2c, 0x00, 0x00, 0x00, 0x00, 0xbd, 0x00, 0x71, 0x00, 0x00, 0x05, 0xff, 0xe0, 0x27, 0x8e, 0x64, 0x68};

TEST(Decoding, EachFormatFromMemory) {
  auto png = FromBytes(TwoPixelPng());
  ASSERT_EQ(png->GetLastStatus(), Ok);
  EXPECT_EQ(png->GetWidth(), 2u);
  EXPECT_EQ(PixelOf(*png, 0, 0).GetValue(), Color(255, 255, 0, 0).GetValue());
  // Stored as blue 128 at alpha 128; dividing the alpha out gives 128 * 255 / 128 = 255. The
  // tolerance allows for rounding in that division.
  const Color half = PixelOf(*png, 1, 0);
  EXPECT_EQ(half.GetA(), 128);
  EXPECT_NEAR(half.GetB(), 255, 2) << "GetPixel gives straight alpha";

  auto jpeg = FromBytes(Jpeg(8, 8, 200, 40, 40));
  ASSERT_EQ(jpeg->GetLastStatus(), Ok);
  EXPECT_EQ(jpeg->GetPixelFormat(), PixelFormat24bppRGB);
  // A pixel away from the edge of a one-colour picture, with a margin of 6 for JPEG loss. Alpha
  // must be exact, as the format has none and the decoder fills it in.
  const Color j = PixelOf(*jpeg, 4, 4);
  EXPECT_NEAR(j.GetR(), 200, 6);
  EXPECT_NEAR(j.GetG(), 40, 6);
  EXPECT_EQ(j.GetA(), 255);

  auto bmp = FromBytes(Bmp24());
  ASSERT_EQ(bmp->GetLastStatus(), Ok);
  EXPECT_EQ(PixelOf(*bmp, 0, 0).GetValue(), Color(255, 0, 0).GetValue()) << "BMP rows are bottom-up";
  EXPECT_EQ(PixelOf(*bmp, 1, 1).GetValue(), Color(0, 255, 0).GetValue());
}

TEST(Decoding, AnimatedGifGivesEveryFrameWithItsDelay) {
  std::vector<art::GifFrame> frames;
  // Keeps every Sketch alive until EncodeGif has read the pixels that the frames refer to.
  std::vector<std::unique_ptr<art::Sketch>> sketches;
  for (const auto& [color, delay] :
       {std::pair{Argb(255, 255, 0, 0), 100}, std::pair{Argb(255, 0, 0, 255), 250}}) {
    sketches.push_back(std::make_unique<art::Sketch>(4, 3));
    sketches.back()->pixels()->Row(1)[1] = color;  // one coloured pixel on transparency
    sketches.back()->pixels()->MarkDirty();
    frames.push_back({sketches.back()->pixels(), delay});
  }
  auto gif = FromBytes(art::EncodeGif(frames));
  ASSERT_EQ(gif->GetLastStatus(), Ok);
  ASSERT_EQ(gif->GetFrameCount(&FrameDimensionTime), 2u);
  EXPECT_EQ(PixelOf(*gif, 1, 1).GetValue(), Color(255, 255, 0, 0).GetValue());
  EXPECT_EQ(PixelOf(*gif, 0, 0).GetA(), 0) << "transparent colour";
  ASSERT_EQ(gif->SelectActiveFrame(&FrameDimensionTime, 1), Ok);
  EXPECT_EQ(PixelOf(*gif, 1, 1).GetValue(), Color(255, 0, 0, 255).GetValue());
  // With two frames the valid indexes are 0 and 1, so 2 must be refused.
  EXPECT_NE(gif->SelectActiveFrame(&FrameDimensionTime, 2), Ok);

  // The size covers the PropertyItem and the values it points to, which is why it must exceed
  // sizeof(PropertyItem). One buffer holds both, so item->value is valid only while buffer lives.
  const UINT size = gif->GetPropertyItemSize(PropertyTagFrameDelay);
  ASSERT_GT(size, sizeof(PropertyItem));
  std::vector<uint8_t> buffer(size);
  auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
  ASSERT_EQ(gif->GetPropertyItem(PropertyTagFrameDelay, size, item), Ok);
  // One 4-byte LONG for each of the two frames. The encoder took the delays in milliseconds, so
  // 100 and 250 come back as 10 and 25.
  ASSERT_EQ(item->length, 8u);
  EXPECT_EQ(static_cast<LONG*>(item->value)[0], 10);  // hundredths of a second
  EXPECT_EQ(static_cast<LONG*>(item->value)[1], 25);
}

TEST(Decoding, GifDisposalPutsBackWhatTheFrameCovered) {
  // Disposal takes effect after a frame has been shown. The screen goes from red red to blue red,
  // back to red red, and then to red green. The last frame's disposal 2 has no visible effect, as
  // no frame follows it.
  auto bytes = GifStart(2, 1);
  PutFrame(bytes, 0, 0, 2, 1, 1, {1, 1});  // red, kept
  PutFrame(bytes, 0, 0, 1, 1, 3, {3});     // blue on the left, then restored
  PutFrame(bytes, 1, 0, 1, 1, 2, {2});     // green on the right
  bytes.push_back(0x3B);
  auto gif = FromBytes(bytes);
  ASSERT_EQ(gif->GetLastStatus(), Ok);
  ASSERT_EQ(gif->GetFrameCount(&FrameDimensionTime), 3u);
  const ARGB red = Color(255, 0, 0).GetValue(), green = Color(0, 255, 0).GetValue();
  // Frame 1 must still show its blue pixel, since the restore happens only on the way to frame 2.
  ASSERT_EQ(gif->SelectActiveFrame(&FrameDimensionTime, 1), Ok);
  EXPECT_EQ(PixelOf(*gif, 0, 0).GetValue(), Color(0, 0, 255).GetValue());
  EXPECT_EQ(PixelOf(*gif, 1, 0).GetValue(), red);
  ASSERT_EQ(gif->SelectActiveFrame(&FrameDimensionTime, 2), Ok);
  EXPECT_EQ(PixelOf(*gif, 0, 0).GetValue(), red) << "the blue frame is taken back";
  EXPECT_EQ(PixelOf(*gif, 1, 0).GetValue(), green);
}

TEST(Decoding, BadDataFailsWithADiagnostic) {
  std::vector<uint8_t> truncated = TwoPixelPng();
  truncated.resize(truncated.size() / 2);
  // Covers no bytes, no known signature, a PNG cut in half, a GIF that ends in its screen header,
  // and pictures that decode to far more than their file size. At 4 bytes a pixel, one 8192 x 8192
  // frame takes 256 MiB, and five frames of 2048 x 2048 take 80 MiB together.
  const std::vector<uint8_t> cases[] = {{},
                                        {1, 2, 3, 4, 5, 6, 7, 8},
                                        truncated,
                                        {'G', 'I', 'F', '8', '9', 'a', 0},
                                        kRestoreCrashGif,
                                        GifOfTinyFrames(8192, 8192, 9),  // gigabytes for 155 bytes
                                        GifOfTinyFrames(2048, 2048, 5)};
  for (const auto& bytes : cases) {
    // gtest allows one stderr capture at a time, so each one is closed before anything else can
    // start the next.
    testing::internal::CaptureStderr();
    auto bitmap = FromBytes(bytes);
    const std::string log = testing::internal::GetCapturedStderr();
    // Failure shows in the status, not as a null pointer: the Bitmap object exists, has width 0
    // and can be passed to DrawImage, which must then report an error itself.
    EXPECT_NE(bitmap->GetLastStatus(), Ok);
    EXPECT_EQ(bitmap->GetWidth(), 0u);
    EXPECT_NE(log.find("[gfx]"), std::string::npos);
    Surface s(2, 2);
    Graphics g(s.dc());
    EXPECT_NE(g.DrawImage(bitmap.get(), 0, 0), Ok) << "drawing a failed picture fails";
  }
}

TEST(Decoding, FromFiles) {
  // The process id in the name keeps test runs at the same time from writing to each other's file.
  const std::string path = "/tmp/orvanta_gfx_" + std::to_string(getpid()) + ".png";
  const auto bytes = TwoPixelPng();
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // Bitmap opens the path.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  Bitmap fromFile(platform::Utf8ToUtf16(path).c_str());
  EXPECT_EQ(fromFile.GetLastStatus(), Ok);
  EXPECT_EQ(fromFile.GetWidth(), 2u);
  unlink(path.c_str());
  // The log is captured and dropped to keep the expected failure out of the test output.
  testing::internal::CaptureStderr();
  Bitmap missing(u"/tmp/no/such/picture.png");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(missing.GetLastStatus(), Win32Error);
}

using png_chunks::Crc32;
using png_chunks::PutBig32;

// The picture's header claims width x height; the pixel data stays as it was.
std::vector<uint8_t> PngClaiming(uint32_t width, uint32_t height) {
  // Overwrites the two big-endian size fields at offsets 16 and 20: 8 bytes of signature, 4 of
  // length and 4 of type come before them.
  std::vector<uint8_t> png = TwoPixelPng();
  PutBig32(&png[16], width);  // IHDR data follows the signature, length and type
  PutBig32(&png[20], height);
  // The checksum covers the chunk type and its 13 data bytes, 17 in all from offset 12, and is
  // stored right behind them at 29. It is computed again so that the decoder meets the false size
  // and not a checksum error.
  PutBig32(&png[29], Crc32(&png[12], 17));
  return png;
}

// Patches only a baseline frame header, marker FF C0; a JPEG without one comes back unchanged. The
// search starts after the two-byte start marker, and its bound keeps i + 8, the last byte written,
// inside the file.
std::vector<uint8_t> JpegClaiming(uint16_t width, uint16_t height) {
  std::vector<uint8_t> jpeg = Jpeg(8, 8, 10, 20, 30);
  for (size_t i = 2; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // start of frame: length, precision, height, width
      jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<uint8_t>(height);
      jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<uint8_t>(width);
      break;
    }
  return jpeg;
}

// The minimum makes this only ever shorten: a plain resize to a larger size would append zeros.
// The argument is a copy, so the caller's picture stays whole for the other cases.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t keep) {
  bytes.resize(std::min(keep, bytes.size()));
  return bytes;
}

// Fills up to total bytes from a fixed formula, so every run sees the same junk. The byte at index
// 8, for example, is 8 * 37 + 11 = 307, cut to 51. A start already that long is returned as it is.
std::vector<uint8_t> Junk(std::vector<uint8_t> start, size_t total) {
  for (size_t i = start.size(); i < total; ++i) start.push_back(static_cast<uint8_t>(i * 37 + 11));
  return start;
}

// Each decoder against what a hostile or damaged file holds: a picture comes out whole or not at
// all, with a diagnostic.
TEST(Decoding, PngAndJpegTable) {
  const std::vector<uint8_t> png = TwoPixelPng(), jpeg = Jpeg(16, 16, 200, 40, 40);
  const std::vector<uint8_t> progressive = gfx_test::LibjpegPicture(24, 24, {40, 200, 40}, true);
  // The four channels are C, M, Y, K with 255 meaning no ink, so 255, 0, 0, 255 is full magenta
  // and yellow without cyan or black.
  const std::vector<uint8_t> cmyk = gfx_test::LibjpegPicture(8, 8, {255, 0, 0, 255}, false);  // red
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int width;  // 0: refused
    // Text the log must contain when the picture is refused. It is not looked at for pictures that
    // decode.
    const char* logged;
  };
  // How much is cut decides the result. The last 2 bytes of a JPEG are just its end marker, and
  // losing them is tolerated; losing 40 takes pixel data with it and is refused. The last 12 bytes
  // of a PNG are its IEND chunk, so a cut of 16 also damages the chunk before it.
  const Case cases[] = {
      {"png", png, 2, ""},
      {"png cut in its header", Cut(png, 20), 0, "corrupt PNG"},
      {"png cut in its data", Cut(png, png.size() - 16), 0, "corrupt PNG"},
      {"png signature then junk", Junk({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, 300), 0, "corrupt PNG"},
      {"png claiming 100000 x 100000", PngClaiming(100000, 100000), 0, "oversized"},
      {"png claiming 0 x 1", PngClaiming(0, 1), 0, "PNG"},
      {"jpeg", jpeg, 16, ""},
      {"jpeg without its end marker", Cut(jpeg, jpeg.size() - 2), 16, ""},
      {"jpeg cut in its header", Cut(jpeg, 30), 0, "corrupt JPEG"},
      {"jpeg cut in its data", Cut(jpeg, jpeg.size() - 40), 0, "corrupt JPEG"},
      {"jpeg start then junk", Junk({0xFF, 0xD8, 0xFF, 0xE0}, 300), 0, "corrupt JPEG"},
      {"jpeg claiming 65000 x 65000", JpegClaiming(65000, 65000), 0, "oversized"},
      {"progressive jpeg", progressive, 24, ""},
      {"progressive jpeg cut in its first scan", Cut(progressive, progressive.size() / 3), 0, "corrupt JPEG"},
      {"cmyk jpeg", cmyk, 8, ""},
      {"bmp signature then junk", Junk({'B', 'M'}, 300), 0, "BMP"},
      {"bmp claiming 30000 rows",
       [] {
         auto bmp = Bmp24();
         // The height is little-endian at offset 22, so 0x30 then 0x75 reads as 0x7530 = 30,000.
         // Those rows would need 240,000 bytes.
         bmp[22] = 0x30;  // 30,000 rows of 8 bytes, in 70 bytes
         bmp[23] = 0x75;
         return bmp;
       }(),
       0, "fewer bytes than its rows need"},
      {"bmp", Bmp24(), 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    // The third argument is the name the decoder puts in its messages, which is why the log is
    // searched for "[gfx] case: ".
    auto image = platform::gfx::DecodeImage(c.bytes.data(), c.bytes.size(), "case");
    const std::string log = testing::internal::GetCapturedStderr();
    if (c.width == 0) {
      EXPECT_FALSE(image);
      EXPECT_NE(log.find("[gfx] case: "), std::string::npos) << log;
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
      continue;
    }
    ASSERT_TRUE(image) << log;
    EXPECT_EQ(image->width(), c.width);
    EXPECT_EQ(image->frames.size(), 1u);
  }
  auto decoded = platform::gfx::DecodeImage(jpeg.data(), jpeg.size(), "jpeg");
  ASSERT_TRUE(decoded);
  // Pixels are packed as alpha, red, green, blue from the top byte down, so the shifts by 24, 16
  // and 8 below take them apart.
  const uint32_t px = decoded->frames[0].pixels->Pixel(8, 8);
  EXPECT_EQ(px >> 24, 255u);
  EXPECT_NEAR(static_cast<int>((px >> 16) & 0xFF), 200, 6);
  EXPECT_NEAR(static_cast<int>((px >> 8) & 0xFF), 40, 6);
  EXPECT_FALSE(decoded->hasAlpha);
  for (const auto& [bytes, argb] :
       {std::pair{progressive, Argb(255, 40, 200, 40)}, {cmyk, Argb(255, 255, 0, 0)}}) {
    decoded = platform::gfx::DecodeImage(bytes.data(), bytes.size(), "jpeg");
    ASSERT_TRUE(decoded);
    // Checks the colour too, since a progressive or CMYK file read with the wrong channel order
    // would still have the right size.
    EXPECT_TRUE(Near(decoded->frames[0].pixels->Pixel(4, 4), argb, 6))
        << std::hex << decoded->frames[0].pixels->Pixel(4, 4);
  }
  decoded = platform::gfx::DecodeImage(png.data(), png.size(), "png");
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->hasAlpha);
  // DecodeImage hands out premultiplied pixels, exactly as TwoPixelPng drew them. The same pixel
  // read through GetPixel in EachFormatFromMemory has blue 255.
  EXPECT_EQ(decoded->frames[0].pixels->Pixel(1, 0), Argb(128, 0, 0, 128));
}

TEST(Decoding, FilesThatAreNoPicturesFailWithoutThrowing) {
  const std::string dir = "/tmp/orvanta_gfx_dir_" + std::to_string(getpid());
  // Stops here on failure, as every path below but /dev/null lies in this directory.
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  const std::string empty = dir + "/empty.png", good = dir + "/good.png";
  // Opening the stream creates the file; nothing is written, so it stays at zero length.
  std::ofstream(empty, std::ios::binary).flush();
  const auto bytes = TwoPixelPng();
  std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  struct Case {
    std::string path;
    const char* logged;
  };
  // The messages tell three situations apart: the path exists but is not a regular file (directory
  // or device), it cannot be opened, or it is a regular file without content.
  for (const Case& c : {Case{dir, "not a picture file"}, Case{dir + "/", "not a picture file"},
                        Case{dir + "/none.png", "cannot open"}, Case{empty, "no picture data"},
                        Case{"/dev/null", "not a picture file"}}) {
    SCOPED_TRACE(c.path);
    testing::internal::CaptureStderr();
    // Declared outside the macro so that the result can still be checked after EXPECT_NO_THROW.
    std::optional<platform::gfx::DecodedImage> image;
    EXPECT_NO_THROW(image = platform::gfx::DecodeImageFile(c.path));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(image);
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
  auto image = platform::gfx::DecodeImageFile(good);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 2);
  // rmdir removes only an empty directory, so both files go first.
  unlink(empty.c_str());
  unlink(good.c_str());
  rmdir(dir.c_str());
}

// A w x h top-down BMP of 24 or 1 bits a pixel (two colours), of one colour.
std::vector<uint8_t> TopDownBmp(int w, int h, int bits = 24) {
  // Rows are padded to whole 32-bit words. At 64 pixels of 24 bits, (1536 + 31) / 32 * 4 = 192
  // bytes; at 9000 pixels of 1 bit, 1128 bytes. The palette of a 1-bit picture has two entries of
  // 4 bytes.
  const size_t palette = bits == 1 ? 8 : 0, stride = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
  // The fill value 0x40 serves as pixels and palette alike. Both palette entries are therefore the
  // same grey, and the picture has one colour whichever bits are set. The 54 header bytes start
  // with the same fill, so each of them has to be overwritten below.
  std::vector<uint8_t> b(54 + palette + stride * h, 0x40);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  put32(6, 0);
  put32(10, static_cast<uint32_t>(54 + palette));
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  // A negative height marks rows stored from the top down: -40 is written as 0xFFFFFFD8.
  put32(22, static_cast<uint32_t>(-h));
  // Two 16-bit fields in one write: the plane count 1 in the low half and the bits a pixel in the
  // high half, so 24 bits gives 0x00180001.
  put32(26, 1 | static_cast<uint32_t>(bits) << 16);
  for (size_t at = 30; at < 54; at += 4) put32(at, 0);
  return b;
}

// A JPEG with a long application segment before its frame header, as cameras write them.
std::vector<uint8_t> JpegAfterSegment(std::vector<uint8_t> jpeg, size_t segment) {
  // The big-endian length counts its own two bytes but not the marker, so the whole segment takes
  // 2 + segment bytes. With only 16 bits for it, segment must lie between 2 and 65535.
  std::vector<uint8_t> app = {0xFF, 0xE1, static_cast<uint8_t>(segment >> 8), static_cast<uint8_t>(segment)};
  app.resize(2 + segment, 0x20);
  // Goes in right behind the two-byte start marker, pushing the frame header back by the whole
  // segment.
  jpeg.insert(jpeg.begin() + 2, app.begin(), app.end());
  return jpeg;
}

// The header gives the size the decoder gives, from memory and from a file, without decoding; a
// header it refuses belongs to a picture the decoder refuses too. Some pictures pass the header and
// fail later, in their pixels.
TEST(Decoding, HeadersGiveTheDecodedSize) {
  const std::vector<uint8_t> png = TwoPixelPng(), jpeg = Jpeg(16, 16, 200, 40, 40);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int width, height;  // from the header; 0: refused there
    bool decodes;
    const char* logged;  // by the header when it refuses, by the decoder when it fails
  };
  // Most sizes have a width unlike their height, so swapping the two would be noticed. The 9000 x
  // 8000 bitmap carries all its rows, about 9 MB at 1 bit a pixel, so only its 72 million pixels
  // can be the reason for refusal. The 64 x 40 one is 7734 bytes long, and its copy cut to 5000
  // lacks rows.
  const Case cases[] = {
      {"png", png, 2, 1, true, ""},
      {"jpeg", jpeg, 16, 16, true, ""},
      {"progressive jpeg", gfx_test::LibjpegPicture(24, 20, {40, 200, 40}, true), 24, 20, true, ""},
      {"cmyk jpeg", gfx_test::LibjpegPicture(8, 6, {255, 0, 0, 255}, false), 8, 6, true, ""},
      {"jpeg frame header 20 kB in", JpegAfterSegment(jpeg, 20000), 16, 16, true, ""},
      {"bmp", Bmp24(), 2, 2, true, ""},
      {"top-down bmp longer than a header read", TopDownBmp(64, 40), 64, 40, true, ""},
      {"gif", GifOfTinyFrames(3, 2, 2), 3, 2, true, ""},
      {"png cut in its header", Cut(png, 20), 0, 0, false, "corrupt PNG"},
      {"png claiming 100000 x 100000", PngClaiming(100000, 100000), 0, 0, false, "oversized"},
      {"png claiming 0 x 1", PngClaiming(0, 1), 0, 0, false, "corrupt PNG"},
      {"jpeg cut before its frame header", Cut(jpeg, 30), 0, 0, false, "corrupt JPEG"},
      {"jpeg claiming 65000 x 65000", JpegClaiming(65000, 65000), 0, 0, false, "oversized"},
      {"gif of 8192 x 8192", GifOfTinyFrames(8192, 8192, 9), 0, 0, false, "oversized"},
      {"bmp claiming 30000 rows",
       [] {
         auto bmp = Bmp24();
         bmp[22] = 0x30;
         bmp[23] = 0x75;
         return bmp;
       }(),
       0, 0, false, "fewer bytes than its rows need"},
      {"bmp cut in its rows", Cut(TopDownBmp(64, 40), 5000), 0, 0, false, "fewer bytes than its rows need"},
      {"top-down bmp over the pixel limit", TopDownBmp(9000, 8000, 1), 0, 0, false, "oversized"},
      {"png cut in its data", Cut(png, png.size() - 16), 2, 1, false, "corrupt PNG"},
      {"jpeg cut in its data", Cut(jpeg, jpeg.size() - 40), 16, 16, false, "corrupt JPEG"},
      {"gif screen then junk", Junk(GifStart(5, 4), 40), 5, 4, false, "corrupt GIF"},
  };
  // The path has no extension, so the format can only be told from the content. Each case
  // overwrites the same file, and truncation keeps a longer earlier case from leaving its tail
  // behind.
  const std::string path = "/tmp/orvanta_gfx_header_" + std::to_string(getpid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    // Header reading and decoding are captured separately, so that a message from one cannot
    // satisfy a check on the other.
    testing::internal::CaptureStderr();
    const auto fromMemory = platform::gfx::ReadImageSize(c.bytes.data(), c.bytes.size(), "case");
    const auto fromFile = platform::gfx::ReadImageFileSize(path);
    const std::string headerLog = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    const auto decoded = platform::gfx::DecodeImage(c.bytes.data(), c.bytes.size(), "case");
    const std::string decodeLog = testing::internal::GetCapturedStderr();
    EXPECT_EQ(decoded.has_value(), c.decodes) << decodeLog;
    // Also holds for pictures whose header was refused: the decoder must give the same reason as
    // the header reader.
    if (!c.decodes) {
      EXPECT_NE(decodeLog.find(c.logged), std::string::npos) << decodeLog;
    }
    if (c.width == 0) {
      EXPECT_FALSE(fromMemory);
      EXPECT_FALSE(fromFile);
      EXPECT_NE(headerLog.find(c.logged), std::string::npos) << headerLog;
      continue;
    }
    ASSERT_TRUE(fromMemory && fromFile) << headerLog;
    // A header that is accepted must log nothing, even when the pixels behind it are damaged.
    EXPECT_EQ(headerLog, "");
    for (const auto& size : {*fromMemory, *fromFile}) {
      EXPECT_EQ(size.width, c.width);
      EXPECT_EQ(size.height, c.height);
    }
    // Damaged pictures with a good header have no decoded image to compare with, so they end here.
    if (c.decodes) {
      EXPECT_EQ(decoded->format, fromMemory->format);
      EXPECT_EQ(decoded->width(), c.width);
      EXPECT_EQ(decoded->height(), c.height);
    }
  }
  unlink(path.c_str());
}

TEST(GdiPlus, LockBitsConvertsFormats) {
  Bitmap b(2, 1, PixelFormat32bppARGB);
  b.SetPixel(0, 0, Color(128, 255, 0, 0));
  BitmapData straight, premultiplied;
  ASSERT_EQ(b.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &straight), Ok);
  EXPECT_NEAR(static_cast<uint32_t*>(straight.Scan0)[0], 0x80FF0000u, 1);
  // A bitmap can be locked once at a time; the second request fails until UnlockBits ends the
  // first.
  EXPECT_EQ(b.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &premultiplied), WrongState);
  ASSERT_EQ(b.UnlockBits(&straight), Ok);
  ASSERT_EQ(b.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppPARGB, &premultiplied), Ok);
  // Premultiplying turns red 255 at alpha 128 into 255 * 128 / 255 = 128, or 0x80.
  EXPECT_EQ(static_cast<uint32_t*>(premultiplied.Scan0)[0], 0x80800000u);
  b.UnlockBits(&premultiplied);

  // Writing through a lock: rows copied in, as a 32-bit copy of a GDI bitmap is made.
  Rect second(1, 0, 1, 1);
  BitmapData w;
  ASSERT_EQ(b.LockBits(&second, ImageLockModeWrite, PixelFormat32bppARGB, &w), Ok);
  // Scan0 points to the first pixel of the locked rectangle, so index 0 here is x = 1 of the
  // bitmap. The value counts as written once UnlockBits has run.
  static_cast<uint32_t*>(w.Scan0)[0] = 0xFF00FF00u;
  ASSERT_EQ(b.UnlockBits(&w), Ok);
  EXPECT_EQ(PixelOf(b, 1, 0).GetValue(), 0xFF00FF00u);
  // Starts at 1 and is 2 wide, so it ends at 3 in a bitmap 2 pixels wide.
  Rect outside(1, 0, 2, 1);
  EXPECT_EQ(b.LockBits(&outside, ImageLockModeRead, PixelFormat32bppARGB, &w), InvalidParameter);
}

TEST(GdiPlus, VideoFrameToHbitmapAndStretch) {
  // A 24-bit frame (B, G, R bytes, stride 3 x width) as the player delivers it.
  const int w = 4, h = 2;
  std::vector<BYTE> frame;
  // The first w pixels, the top row, get red 250 and the bottom row 30, so a flipped picture would
  // show.
  for (int i = 0; i < w * h; ++i) frame.insert(frame.end(), {10, 20, static_cast<BYTE>(i < w ? 250 : 30)});
  // This constructor uses the caller's memory as its pixels, so frame has to outlive video. The
  // stride of 12 is a multiple of four, as GDI+ requires.
  Bitmap video(w, h, w * 3, PixelFormat24bppRGB, frame.data());
  HBITMAP picture = nullptr;
  ASSERT_EQ(video.GetHBITMAP(Color(0, 0, 0, 0), &picture), Ok);
  BITMAP bm;
  ASSERT_EQ(GetObjectW(picture, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, w);
  EXPECT_EQ(bm.bmHeight, h);
  HDC src = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(src, picture);
  Surface dst(8, 4);
  SetStretchBltMode(dst.dc(), HALFTONE);
  ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 8, 4, src, 0, 0, w, h, SRCCOPY));
  // The picture is doubled in both directions, so row 0 comes from the source's top row and row 3
  // from its bottom row. Bytes 10, 20, 250 are blue, green, red.
  EXPECT_EQ(dst.At(3, 0), Argb(255, 250, 20, 10));
  EXPECT_EQ(dst.At(3, 3), Argb(255, 30, 20, 10));
  // The old bitmap goes back in before the clean-up, because GDI does not delete a bitmap that is
  // still selected into a device context. GetHBITMAP gave the handle to the caller, who must
  // delete it.
  SelectObject(src, old);
  DeleteDC(src);
  DeleteObject(picture);
}

TEST(GdiPlus, GetHbitmapOverTransparentBlackIsPremultiplied) {
  Bitmap b(1, 1, PixelFormat32bppARGB);
  b.SetPixel(0, 0, Color(128, 255, 255, 255));
  HBITMAP h = nullptr;
  ASSERT_EQ(b.GetHBITMAP(Color(0, 0, 0, 0), &h), Ok);
  uint32_t px = 0;
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 1, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  ASSERT_EQ(GetDIBits(nullptr, h, 0, 1, &px, &info, DIB_RGB_COLORS), 1);
  // White at alpha 128 over transparent black keeps its alpha, and each colour becomes 255 * 128 /
  // 255 = 128.
  EXPECT_EQ(px, Argb(128, 128, 128, 128));
  DeleteObject(h);
}

TEST(GdiPlus, DrawImageScaledAndInParts) {
  Bitmap strip(4, 2, PixelFormat32bppARGB);  // two 2 x 2 frames: red, then blue
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) strip.SetPixel(x, y, x < 2 ? Color(255, 255, 0, 0) : Color(255, 0, 0, 255));
  Bitmap canvas(8, 8, PixelFormat32bppARGB);
  Graphics g(&canvas);
  g.SetInterpolationMode(InterpolationModeNearestNeighbor);
  // The arguments are the target point 2, 2, then the source rectangle 2, 0, 2, 2. Only x from 2
  // to 3 is painted, so x = 4 must stay transparent.
  ASSERT_EQ(g.DrawImage(&strip, 2, 2, 2, 0, 2, 2, UnitPixel), Ok);  // second frame, unscaled
  EXPECT_EQ(PixelOf(canvas, 2, 2).GetValue(), Color(0, 0, 255).GetValue());
  EXPECT_EQ(PixelOf(canvas, 4, 2).GetA(), 0);
  ASSERT_EQ(g.Clear(Color(0, 0, 0, 0)), Ok);
  EXPECT_EQ(PixelOf(canvas, 2, 2).GetA(), 0);
  ASSERT_EQ(g.DrawImage(&strip, Rect(0, 0, 8, 8), 0, 0, 2, 2, UnitPixel), Ok);  // first frame stretched
  // The far corner comes from source pixel 1, 1. Blue here would mean that sampling ran past the
  // source rectangle into the second frame.
  EXPECT_EQ(PixelOf(canvas, 7, 7).GetValue(), Color(255, 0, 0).GetValue());
  g.SetInterpolationMode(InterpolationModeHighQualityBicubic);
  ASSERT_EQ(g.DrawImage(&strip, RectF(0, 0, 8, 4)), Ok);
  // Bicubic scaling mixes red and blue around the middle, so only the outermost columns are
  // expected to be pure.
  EXPECT_EQ(PixelOf(canvas, 0, 1).GetValue(), Color(255, 0, 0).GetValue());
  EXPECT_EQ(PixelOf(canvas, 7, 1).GetValue(), Color(0, 0, 255).GetValue());
}

TEST(GdiPlus, StringsAlignInTheirLayoutBox) {
  Bitmap canvas(500, 49, PixelFormat32bppARGB);
  Graphics g(&canvas);
  Font font(u"宋体", 15, FontStyleRegular, UnitPixel);
  ASSERT_EQ(font.GetLastStatus(), Ok);
  StringFormat centred;
  centred.SetAlignment(StringAlignmentCenter);
  SolidBrush brush(Color(0xFF400766));
  ASSERT_EQ(g.DrawString(u"某人赠送了1个礼物", -1, &font, RectF(0, 16, 500, 49), &centred, &brush), Ok);
  // Starts as an inverted box that any inked pixel shrinks into place. If nothing was drawn, left
  // stays 500 and right 0, and ASSERT_LT below reports it.
  int left = 500, right = 0, top = 49;
  for (int y = 0; y < 49; ++y)
    for (int x = 0; x < 500; ++x)
      if (PixelOf(canvas, x, y).GetA()) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
      }
  ASSERT_LT(left, right);
  // The middle of the ink should be the middle of the 500-pixel box. The margin allows for blank
  // space at the sides of the glyphs.
  EXPECT_NEAR((left + right) / 2.0, 250, 3);
  EXPECT_GE(top, 16);

  RectF measured, longer;
  ASSERT_EQ(
      g.MeasureString(u"礼物", -1, &font, RectF(0, 0, 2000, 100), StringFormat::GenericDefault(), &measured),
      Ok);
  g.MeasureString(u"礼物礼物", -1, &font, RectF(0, 0, 2000, 100), StringFormat::GenericDefault(), &longer);
  // Taking the difference cancels the padding both widths contain, leaving 2 x 15 pixels.
  EXPECT_NEAR(longer.Width - measured.Width, 30, 2) << "two more glyphs of 15 px";
  EXPECT_GE(measured.Height, 15);
  RectF tight;
  g.MeasureString(u"礼物", -1, &font, RectF(0, 0, 2000, 100), StringFormat::GenericTypographic(), &tight);
  // A sixth of 15 is 2.5, on two sides 5. GenericTypographic adds no such padding.
  EXPECT_NEAR(measured.Width - tight.Width, 5, 1) << "the default format adds a sixth of an em each side";
}

TEST(GdiPlus, MissingFacesAreReported) {
  // An unknown face must fail and not be replaced silently; a caller that wants a substitute asks
  // for GenericSansSerif, as below. DrawString at the end must refuse the failed font.
  Font missing(u"No Such Face", 12, FontStyleRegular, UnitPixel);
  EXPECT_EQ(missing.GetLastStatus(), FontFamilyNotFound);
  Font fallback(FontFamily::GenericSansSerif(), 12, FontStyleRegular, UnitPixel);
  EXPECT_EQ(fallback.GetLastStatus(), Ok);
  Font yahei(u"微软雅黑", 12, FontStyleBold, UnitPixel);
  EXPECT_EQ(yahei.GetLastStatus(), Ok) << "mapped faces are usable";
  LOGFONTW lf{};
  lf.lfHeight = 30;
  lf.lfWeight = FW_HEAVY;
  // sizeof counts the terminating null as well, so the name is closed within lfFaceName.
  memcpy(lf.lfFaceName, u"方正", sizeof(u"方正"));
  Font fromLogFont(nullptr, &lf);
  EXPECT_EQ(fromLogFont.GetLastStatus(), Ok);
  // LOGFONT has a weight where GDI+ has a style bit, so FW_HEAVY has to come out as bold. The mask
  // leaves other style bits out of the check.
  EXPECT_EQ(fromLogFont.GetStyle() & FontStyleBold, FontStyleBold);
  Bitmap canvas(10, 10);
  Graphics g(&canvas);
  SolidBrush brush(Color(255, 0, 0, 0));
  EXPECT_EQ(g.DrawString(u"x", 1, &missing, PointF(0, 0), &brush), InvalidParameter);
}

TEST(GdiPlus, GraphicsOnADeviceContextDrawsThere) {
  Surface s(20, 20, 0);
  Bitmap red(4, 4, PixelFormat32bppARGB);
  Graphics(&red).Clear(Color(255, 255, 0, 0));
  Graphics g(s.dc());
  ASSERT_EQ(g.DrawImage(&red, 5, 5), Ok);
  EXPECT_EQ(s.At(5, 5), Argb(255, 255, 0, 0));
  // The 4 x 4 picture at 5, 5 covers 5 to 8, so 9, 9 is the first pixel beyond its corner and
  // keeps the background.
  EXPECT_EQ(s.At(9, 9), 0u);
  // A made-up handle has to be reported through the status and not followed as a pointer.
  EXPECT_EQ(Graphics(reinterpret_cast<HDC>(0x42)).GetLastStatus(), InvalidParameter);
}

TEST(MemoryStreams, ReadSeekAndOwnership) {
  IStream* stream = nullptr;
  // A null handle makes the stream allocate a block of its own, and TRUE has it free that block on
  // the last Release.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  ULONG n = 0;
  ASSERT_EQ(stream->Write("abcdef", 6, &n), S_OK);
  ULONGLONG pos = 0;
  // Four back from the end of six bytes is position 2.
  ASSERT_EQ(stream->Seek(-4, STREAM_SEEK_END, &pos), S_OK);
  EXPECT_EQ(pos, 2u);
  char buf[8] = {};
  // Asks for 8 bytes where 4 are left: the stream delivers those, counts them in n and returns
  // S_FALSE. buf starts zeroed, so the text is terminated for EXPECT_STREQ.
  EXPECT_EQ(stream->Read(buf, 8, &n), S_FALSE);
  EXPECT_EQ(n, 4u);
  EXPECT_STREQ(buf, "cdef");
  EXPECT_EQ(stream->Seek(-1, STREAM_SEEK_SET, nullptr), E_INVALIDARG);
  stream->AddRef();
  // The stream starts with one reference and AddRef makes two, so the releases return 1 and then
  // 0.
  EXPECT_EQ(stream->Release(), 1u);
  EXPECT_EQ(stream->Release(), 0u);
  EXPECT_EQ(CreateStreamOnHGlobal(reinterpret_cast<HGLOBAL>(0x77), FALSE, &stream), E_INVALIDARG);
  EXPECT_EQ(GlobalLock(reinterpret_cast<HGLOBAL>(0x77)), nullptr);
}

TEST(MemoryStreams, AFixedBlockIsWrittenInPlaceButNeverGrows) {
  HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 4);
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(fixed, FALSE, &stream), S_OK);
  ULONG n = 0;
  EXPECT_EQ(stream->Write("abcd", 4, &n), S_OK);
  // The four bytes are used up, and growing could move the block, whose handle is its address. The
  // write fails as a whole, with n set to 0.
  EXPECT_EQ(stream->Write("e", 1, &n), E_OUTOFMEMORY);
  EXPECT_EQ(n, 0u);
  // The stream was created with FALSE, so the block and what was written to it remain after the
  // release, and the test frees it.
  stream->Release();
  EXPECT_EQ(GlobalSize(fixed), 4u);
  EXPECT_EQ(GlobalLock(fixed), fixed) << "a fixed block's handle is still its memory";
  EXPECT_EQ(memcmp(fixed, "abcd", 4), 0);
  GlobalUnlock(fixed);
  EXPECT_EQ(GlobalFree(fixed), nullptr);
}

}  // namespace
