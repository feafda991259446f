// Drawing benchmarks: a full-window composite of alpha-blended sprites with text, the video view's
// per-frame path (a 24-bit frame to a bitmap, stretched onto the composing bitmap), and a mount's
// frame decoded from its PNG.
// Run on one core: taskset -c 0 build/bin/bench_gfx
#include <benchmark/benchmark.h>
#include <png.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gfx/gdi.h"
#include "platform/gfx/gdiplus.h"
#include "platform/gfx/image_decoder.h"
#include "platform/gfx/png_decoder.h"
#include "testing/gfx_fixture.h"
#include "tools/art/room_art.h"

namespace {

using gfx_test::Surface;

// A round sprite with soft edges (premultiplied), like an effect picture.
void PaintSprite(Surface& d, int size, int hue) {
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double dx = (x + 0.5) / size - 0.5, dy = (y + 0.5) / size - 0.5;
      const double a = std::clamp(1.0 - std::sqrt(dx * dx + dy * dy) * 2.2, 0.0, 1.0);
      const auto A = static_cast<uint32_t>(a * 255);
      d.bits()[y * size + x] = (A << 24) | ((A * (hue & 0xFF) / 255) << 16) |
                               ((A * ((hue >> 8) & 0xFF) / 255) << 8) | (A * 200 / 255);
    }
}

void BM_CompositeFrame1280x720(benchmark::State& state) {
  constexpr int kW = 1280, kH = 720, kSprites = 20;
  Surface frame(kW, kH), background(kW, kH);
  for (int i = 0; i < kW * kH; ++i) background.bits()[i] = 0xFF203040 + (i % kW) / 10;
  std::vector<std::unique_ptr<Surface>> sprites;
  for (int i = 0; i < 4; ++i) {
    sprites.push_back(std::make_unique<Surface>(200, 200));
    PaintSprite(*sprites.back(), 200, 0x3080F0 + i * 0x201000);
  }
  HFONT font = CreateFontW(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"微软雅黑");
  SelectObject(frame.dc(), font);
  SetBkMode(frame.dc(), TRANSPARENT);
  SetTextColor(frame.dc(), RGB(255, 240, 200));
  SetStretchBltMode(frame.dc(), HALFTONE);
  int tick = 0;
  for (auto _ : state) {
    BitBlt(frame.dc(), 0, 0, kW, kH, background.dc(), 0, 0, SRCCOPY);
    for (int i = 0; i < kSprites; ++i) {
      const int x = (i * 61 + tick * 7) % (kW - 240), y = (i * 37 + tick * 3) % (kH - 240);
      const BYTE alpha = static_cast<BYTE>(i % 3 == 0 ? 160 : 255);
      const int size = i % 4 == 0 ? 240 : 200;  // a quarter of them stretched
      AlphaBlend(frame.dc(), x, y, size, size, sprites[i % 4]->dc(), 0, 0, 200, 200,
                 BLENDFUNCTION{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA});
    }
    RECT line{100, 600, 1180, 640};
    DrawTextW(frame.dc(), u"某某用户赠送了主播 520 个玫瑰花，感谢支持！", -1, &line,
              DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    benchmark::DoNotOptimize(frame.bits()[kW * 360 + 640]);
    ++tick;
  }
  state.SetItemsProcessed(state.iterations());  // frames
  DeleteObject(font);
}
BENCHMARK(BM_CompositeFrame1280x720)->Unit(benchmark::kMillisecond);

// The video view, every 40 ms: a BGR frame into a GDI+ bitmap, to an HBITMAP, stretched with
// HALFTONE onto the composing bitmap of the control's size.
void BM_VideoFrameToComposingBitmap(benchmark::State& state) {
  constexpr int kW = 1280, kH = 720;
  const int outW = static_cast<int>(state.range(0)), outH = static_cast<int>(state.range(1));
  std::vector<BYTE> bgr(static_cast<size_t>(kW) * kH * 3);
  for (size_t i = 0; i < bgr.size(); ++i) bgr[i] = static_cast<BYTE>(i * 7);
  Surface composing(outW, outH);
  SetStretchBltMode(composing.dc(), HALFTONE);
  HDC source = CreateCompatibleDC(nullptr);
  for (auto _ : state) {
    Gdiplus::Bitmap frame(kW, kH, kW * 3, Gdiplus::PixelFormat24bppRGB, bgr.data());
    HBITMAP picture = nullptr;
    frame.GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &picture);
    HGDIOBJ old = SelectObject(source, picture);
    StretchBlt(composing.dc(), 0, 0, outW, outH, source, 0, 0, kW, kH, SRCCOPY);
    SelectObject(source, old);
    DeleteObject(picture);
    benchmark::DoNotOptimize(composing.bits()[0]);
  }
  DeleteDC(source);
  state.SetItemsProcessed(state.iterations());  // frames
}
BENCHMARK(BM_VideoFrameToComposingBitmap)->Args({1280, 720})->Args({960, 540})->Unit(benchmark::kMillisecond);

// Kilobytes of a pixmap's memory that are resident.
double ResidentKb(const platform::gfx::Pixmap& p) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> in((p.byteSize() + page - 1) / page);
  if (mincore(const_cast<uint8_t*>(p.bits()), p.byteSize(), in.data()) != 0) return -1;
  return static_cast<double>(std::count_if(in.begin(), in.end(), [](unsigned char r) { return r & 1; })) *
         page / 1024;
}

// The anchor: the whole picture read at once by libpng's simplified reader into the pixmap, then
// premultiplied there.
std::shared_ptr<platform::gfx::Pixmap> DecodeWhole(const std::vector<uint8_t>& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return nullptr;
  image.format = PNG_FORMAT_RGBA;
  auto pixels =
      platform::gfx::Pixmap::CreateUncleared(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!pixels || !png_image_finish_read(&image, nullptr, pixels->bits(), pixels->stride(), nullptr))
    return nullptr;
  for (int y = 0; y < pixels->height(); ++y)
    platform::gfx::PremultiplyRgbaRow(reinterpret_cast<const uint8_t*>(pixels->Row(y)), pixels->Row(y),
                                      pixels->width());
  return pixels;
}

// A frame of the largest mount strip in the packs (1095 x 792), as the list's thread decodes it
// before it is shown: range 0 is the anchor above, 1 the program's reader, a row at a time.
void BM_DecodeMountFrame(benchmark::State& state) {
  const std::vector<uint8_t> png =
      art::MountFrame(18, "\xe9\xb8\xbf\xe8\xbf\x90\xe8\xb4\xa2\xe7\xa5\x9e", 1095, 792, 12, 25);
  double resident = 0;
  for (auto _ : state) {
    std::shared_ptr<platform::gfx::Pixmap> pixels;
    if (state.range(0) == 0) {
      pixels = DecodeWhole(png);
    } else if (auto decoded = platform::gfx::DecodePng(png.data(), png.size(), "frame")) {
      pixels = decoded->frames.front().pixels;
    }
    if (!pixels) {
      state.SkipWithError("the frame did not decode");
      break;
    }
    resident = ResidentKb(*pixels);
    benchmark::DoNotOptimize(pixels->bits());
  }
  state.counters["resident_kB"] = resident;
  state.SetItemsProcessed(state.iterations());  // frames
}
BENCHMARK(BM_DecodeMountFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
