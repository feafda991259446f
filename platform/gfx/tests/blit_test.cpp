#include <gtest/gtest.h>

#include "platform/gfx/gdi.h"
#include "testing/gfx_fixture.h"
#include "platform/gfx/window_surface.h"

using gfx_test::Argb;
using gfx_test::Near;
using gfx_test::Surface;

namespace {

constexpr uint32_t kWhite = Argb(255, 255, 255, 255);

BLENDFUNCTION Blend(BYTE constant, bool perPixel) {
  return BLENDFUNCTION{AC_SRC_OVER, 0, constant, static_cast<BYTE>(perPixel ? AC_SRC_ALPHA : 0)};
}

// The compositing rule of AlphaBlend, per premultiplied channel:
// dst = src * ca + dst * (1 - srcAlpha * ca), with srcAlpha taken as 1 when AC_SRC_ALPHA is off.
struct AlphaCase {
  const char* name;
  uint32_t src;
  BYTE constant;
  bool perPixel;
  uint32_t expected;  // over opaque white
};

class AlphaBlendRule : public testing::TestWithParam<AlphaCase> {};

TEST_P(AlphaBlendRule, ComposesOverWhite) {
  const AlphaCase& c = GetParam();
  Surface src(1, 1, c.src), dst(1, 1, kWhite);
  ASSERT_TRUE(AlphaBlend(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 1, 1, Blend(c.constant, c.perPixel)));
  EXPECT_PRED3(Near, dst.At(0, 0), c.expected, 2) << std::hex << dst.At(0, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlphaBlendRule,
    testing::Values(
        // Half-transparent red (premultiplied 128, 128, 0, 0) over white keeps white's other half.
        AlphaCase{"PerPixel", Argb(128, 128, 0, 0), 255, true, Argb(255, 255, 127, 127)},
        AlphaCase{"FullyTransparentLeavesDestination", Argb(0, 0, 0, 0), 255, true, kWhite},
        AlphaCase{"ConstantAlphaOnOpaque", Argb(255, 0, 0, 255), 128, true, Argb(255, 127, 127, 255)},
        AlphaCase{"ConstantTimesPerPixel", Argb(128, 128, 0, 0), 128, true, Argb(255, 255, 191, 191)},
        // Without AC_SRC_ALPHA the source counts as opaque, whatever its alpha byte says.
        AlphaCase{"SourceAlphaIgnored", Argb(0, 0, 0, 255), 255, false, Argb(255, 0, 0, 255)},
        AlphaCase{"ConstantOnlyBlend", Argb(0, 0, 0, 0), 128, false, Argb(255, 127, 127, 127)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AlphaBlend, StretchesAndKeepsEachQuadrant) {
  // A 2 x 2 picture stretched to 8 x 8: every quadrant takes its source pixel, with and without
  // the smoothing filter (probed away from the seams).
  const uint32_t colors[4] = {Argb(255, 255, 0, 0), Argb(255, 0, 255, 0), Argb(255, 0, 0, 255),
                              Argb(128, 128, 128, 0)};
  Surface src(2, 2);
  for (int i = 0; i < 4; ++i) src.bits()[i] = colors[i];
  for (int mode : {COLORONCOLOR, HALFTONE}) {
    Surface dst(8, 8, 0);
    SetStretchBltMode(src.dc(), mode);
    ASSERT_TRUE(AlphaBlend(dst.dc(), 0, 0, 8, 8, src.dc(), 0, 0, 2, 2, Blend(255, true)));
    EXPECT_EQ(dst.At(1, 1), colors[0]) << mode;
    EXPECT_EQ(dst.At(6, 1), colors[1]) << mode;
    EXPECT_EQ(dst.At(1, 6), colors[2]) << mode;
    EXPECT_EQ(dst.At(6, 6), colors[3]) << mode;
  }
}

TEST(AlphaBlend, FrameOfAStripDoesNotBleedIntoItsNeighbours) {
  // Three 4 x 4 frames side by side; the middle one drawn at three times its size with smoothing.
  Surface strip(12, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 12; ++x)
      strip.bits()[y * 12 + x] = x < 4 || x >= 8 ? Argb(255, 255, 0, 0) : Argb(255, 0, 0, 255);
  SetStretchBltMode(strip.dc(), HALFTONE);
  Surface dst(12, 12, 0);
  ASSERT_TRUE(AlphaBlend(dst.dc(), 0, 0, 12, 12, strip.dc(), 4, 0, 4, 4, Blend(255, true)));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) ASSERT_EQ(dst.At(x, y), Argb(255, 0, 0, 255)) << x << "," << y;
}

TEST(AlphaBlend, RejectsWhatWindowsRejects) {
  Surface src(4, 4, Argb(255, 1, 2, 3)), dst(4, 4, kWhite);
  EXPECT_FALSE(AlphaBlend(dst.dc(), 0, 0, 4, 4, src.dc(), 1, 0, 4, 4, Blend(255, true)));  // past the source
  EXPECT_FALSE(AlphaBlend(dst.dc(), 0, 0, -4, 4, src.dc(), 0, 0, 4, 4, Blend(255, true)));
  EXPECT_FALSE(AlphaBlend(dst.dc(), 0, 0, 4, 4, nullptr, 0, 0, 4, 4, Blend(255, true)));
  EXPECT_FALSE(
      AlphaBlend(dst.dc(), 0, 0, 4, 4, src.dc(), 0, 0, 4, 4, BLENDFUNCTION{1, 0, 255, AC_SRC_ALPHA}));
  EXPECT_EQ(dst.At(0, 0), kWhite);
}

TEST(BitBlt, CopiesPixelsWithAlphaInsideTheClip) {
  Surface src(10, 10, Argb(77, 10, 20, 30)), dst(10, 10, 0);
  ASSERT_EQ(IntersectClipRect(dst.dc(), 2, 2, 6, 6), SIMPLEREGION);
  ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 10, 10, src.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(dst.InkBox(0).left, 2);
  EXPECT_EQ(dst.InkBox(0).bottom, 6);
  EXPECT_EQ(dst.At(3, 3), Argb(77, 10, 20, 30));

  // An elliptic clip keeps the corners of its box untouched.
  Surface round(10, 10, 0);
  HRGN ellipse = CreateEllipticRgn(0, 0, 10, 10);
  SelectClipRgn(round.dc(), ellipse);
  DeleteObject(ellipse);  // the context keeps its own copy
  ASSERT_TRUE(BitBlt(round.dc(), 0, 0, 10, 10, src.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(round.At(0, 0), 0u);
  EXPECT_EQ(round.At(9, 9), 0u);
  EXPECT_EQ(round.At(5, 5), Argb(77, 10, 20, 30));
  EXPECT_EQ(round.At(5, 0), Argb(77, 10, 20, 30));
}

TEST(BitBlt, SourceBeyondTheBitmapLeavesTheDestination) {
  // A composing bitmap smaller than the area it is copied to fills only as far as it reaches.
  Surface src(4, 4, Argb(255, 9, 9, 9)), dst(8, 8, kWhite);
  ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 8, 8, src.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(dst.At(3, 3), Argb(255, 9, 9, 9));
  EXPECT_EQ(dst.At(4, 4), kWhite);
  EXPECT_EQ(dst.At(7, 0), kWhite);
}

TEST(BitBlt, OverlappingCopyWithinOneBitmap) {
  Surface s(4, 1);
  for (int x = 0; x < 4; ++x) s.bits()[x] = Argb(255, x, x, x);
  ASSERT_TRUE(BitBlt(s.dc(), 1, 0, 3, 1, s.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(s.At(1, 0), Argb(255, 0, 0, 0));
  EXPECT_EQ(s.At(3, 0), Argb(255, 2, 2, 2));
}

TEST(StretchBlt, NearestModeMapsPixelsExactly) {
  Surface src(2, 1), dst(6, 2, 0);
  src.bits()[0] = Argb(255, 255, 0, 0);
  src.bits()[1] = Argb(255, 0, 0, 255);
  EXPECT_EQ(SetStretchBltMode(dst.dc(), COLORONCOLOR), BLACKONWHITE);
  ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 6, 2, src.dc(), 0, 0, 2, 1, SRCCOPY));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(dst.At(x, y), x < 3 ? src.bits()[0] : src.bits()[1]) << x;
}

TEST(DibSections, BottomUpRowsAndGetDIBits) {
  // A positive height makes a bottom-up section: the first row in memory is the picture's last.
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* raw = nullptr;
  HBITMAP bottomUp = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
  ASSERT_NE(bottomUp, nullptr);
  auto* bits = static_cast<uint32_t*>(raw);
  bits[0] = bits[1] = Argb(255, 0, 0, 255);  // bottom row blue
  bits[2] = bits[3] = Argb(255, 255, 0, 0);  // top row red
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bottomUp);
  Surface top(2, 2);
  ASSERT_TRUE(BitBlt(top.dc(), 0, 0, 2, 2, mem, 0, 0, SRCCOPY));
  EXPECT_EQ(top.At(0, 0), Argb(255, 255, 0, 0));
  EXPECT_EQ(top.At(0, 1), Argb(255, 0, 0, 255));

  BITMAP bm{};
  ASSERT_EQ(GetObjectW(bottomUp, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 2);
  EXPECT_EQ(bm.bmHeight, 2);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(bm.bmBits, raw);

  // GetDIBits of a top-down bitmap as a bottom-up DIB starts with the last row.
  uint32_t rows[4] = {};
  BITMAPINFO want{};
  want.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  ASSERT_EQ(GetDIBits(mem, top.bitmap(), 0, 2, rows, &want, DIB_RGB_COLORS), 2);
  EXPECT_EQ(rows[0], Argb(255, 0, 0, 255));
  EXPECT_EQ(rows[2], Argb(255, 255, 0, 0));
  // Scan ranges are cut to the bitmap; a start past its rows reads nothing.
  EXPECT_EQ(GetDIBits(mem, top.bitmap(), 1, 5, rows, &want, DIB_RGB_COLORS), 1);
  EXPECT_EQ(GetDIBits(mem, top.bitmap(), 0x80000000u, 1, rows, &want, DIB_RGB_COLORS), 0);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bottomUp);
}

TEST(GdiObjects, LifetimesFollowGdiRules) {
  const size_t before = platform::gfx::LiveGdiObjectCount();
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(mem, 4, 4);
  HGDIOBJ original = SelectObject(mem, bitmap);
  ASSERT_NE(original, nullptr);
  EXPECT_FALSE(DeleteObject(bitmap)) << "a selected bitmap stays";
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, bitmap), nullptr) << "a bitmap is in one context at a time";
  EXPECT_EQ(SelectObject(mem, original), bitmap);
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_FALSE(DeleteObject(bitmap)) << "a stale handle is refused, not used";
  EXPECT_FALSE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(SelectObject(mem, reinterpret_cast<HGDIOBJ>(0x1234)), nullptr);
  EXPECT_FALSE(BitBlt(reinterpret_cast<HDC>(0x1234), 0, 0, 1, 1, mem, 0, 0, SRCCOPY));
  DeleteDC(other);
  DeleteDC(mem);
  EXPECT_EQ(platform::gfx::LiveGdiObjectCount(), before);
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, 0, 10), nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, 100000, 100000), nullptr);
}

}  // namespace
