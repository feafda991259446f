/*
 * Checks the bitmap helpers by drawing or converting small pictures and reading single pixels
 * back. Solid and CreateDib32 make the sources, Canvas is the surface drawn on, and PixelAt and
 * SizeOf inspect the results. The last test needs packdelta.dll from the build, as it compares
 * head pictures with the resources stored there. Bitmaps are plain GDI handles, so each test
 * deletes those it made.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/res/BitmapHelpers.h"
#include "orvanta/app/OrvantaApp.h"
#include "platform/gfx/gdi.h"
#include "platform/win/module.h"
#include "platform/win/win32.h"

namespace {

// A top-down 32-bit bitmap filled with one premultiplied colour.
HBITMAP Solid(int width, int height, uint32_t argb) {
  void* bits = nullptr;
  // The negative height puts row 0 at the top, so index y * width + x is the pixel at (x, y). The
  // caller owns the bitmap.
  HBITMAP bitmap = CreateDib32(nullptr, width, -height, &bits);
  auto* p = static_cast<uint32_t*>(bits);
  for (int i = 0; i < width * height; ++i) p[i] = argb;
  return bitmap;
}

// Copies the whole bitmap for each pixel read, so callers keep the number of reads low. The value
// returned on failure matches no colour these tests expect.
uint32_t PixelAt(HBITMAP bitmap, int x, int y) {
  std::unique_ptr<Gdiplus::Bitmap> copy(CreateBitmapFromHBITMAP(bitmap));
  Gdiplus::Color c;
  if (!copy || copy->GetPixel(x, y, &c) != Gdiplus::Ok) return 0xDEADBEEF;
  return c.GetValue();
}

SIZE SizeOf(HBITMAP bitmap) {
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  return SIZE{info.bmWidth, info.bmHeight};
}

// A canvas selected into a memory DC, cleared to transparent.
struct Canvas {
  Canvas(int w, int h) : bitmap(Solid(w, h, 0)), dc(CreateCompatibleDC(nullptr)) { old = SelectObject(dc, bitmap); }
  // The order matters: GDI does not delete a bitmap while it is selected into a DC, so the old one
  // goes back first.
  ~Canvas() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // Takes the bitmap out of the DC while it is read, as GDI+ must not be given one that is still
  // selected, then puts it back for further drawing.
  uint32_t At(int x, int y) {
    SelectObject(dc, old);
    uint32_t v = PixelAt(bitmap, x, y);
    SelectObject(dc, bitmap);
    return v;
  }
  HBITMAP bitmap;
  HDC dc;
  HGDIOBJ old;
};

// Fully opaque, so its premultiplied and plain forms are the same and pixels can be compared
// exactly.
constexpr uint32_t kRed = 0xFFFF0000;

TEST(DrawingHelpers, AlphaBlendFillsInSizesAndCentresUnscaled) {
  HBITMAP sprite = Solid(60, 60, kRed);
  {
    // With all sizes 0 the sprite keeps its 60 pixels and covers 10 to 69 on both axes; the checks
    // sit on either side of each edge.
    Canvas canvas(100, 100);
    EXPECT_TRUE(AlphaBlendBitmap(canvas.dc, sprite, 10, 10, 0, 0, 0, 0, 0, 0, 255, FALSE));  // natural size
    EXPECT_EQ(canvas.At(9, 9), 0u);
    EXPECT_EQ(canvas.At(10, 10), kRed);
    EXPECT_EQ(canvas.At(69, 69), kRed);
    EXPECT_EQ(canvas.At(70, 70), 0u);
  }
  {
    Canvas canvas(100, 100);
    // The last argument centres the sprite instead of stretching it: (100 - 60) / 2 = 20, so it
    // covers 20 to 79.
    EXPECT_TRUE(AlphaBlendBitmap(canvas.dc, sprite, 0, 0, 100, 100, 0, 0, 60, 60, 255, TRUE));
    EXPECT_EQ(canvas.At(19, 19), 0u);
    EXPECT_EQ(canvas.At(20, 20), kRed);
    EXPECT_EQ(canvas.At(79, 79), kRed);
    EXPECT_EQ(canvas.At(80, 80), 0u);
  }
  EXPECT_EQ(AlphaBlendBitmap(nullptr, sprite, 0, 0, 0, 0, 0, 0, 0, 0, 255, FALSE), 0);
  DeleteObject(sprite);
}

TEST(DrawingHelpers, GamesBlitTakesTheSourceRowFromAStrip) {
  // Two 10 x 10 frames stacked: red on top, blue below.
  void* bits = nullptr;
  HBITMAP strip = CreateDib32(nullptr, 10, -20, &bits);
  auto* p = static_cast<uint32_t*>(bits);
  for (int i = 0; i < 200; ++i) p[i] = i < 100 ? kRed : 0xFF0000FF;
  Canvas canvas(10, 10);
  // Source row 10 is where the second frame starts, so blue shows that the offset was used; red
  // would mean the top of the strip was drawn.
  EXPECT_TRUE(AlphaBlendBitmap(canvas.dc, strip, 0, 0, 10, 10, 0, 10, 10, 10, 255));
  EXPECT_EQ(canvas.At(5, 5), 0xFF0000FFu);
  DeleteObject(strip);
}

TEST(DrawingHelpers, ConversionsKeepOrientationAndScale) {
  void* bits = nullptr;
  HBITMAP marked = CreateDib32(nullptr, 20, -20, &bits);
  auto* p = static_cast<uint32_t*>(bits);
  for (int i = 0; i < 400; ++i) p[i] = 0xFF00FF00;
  // A single odd pixel in one corner is enough to reveal a flip, since any mirrored copy would
  // show green here.
  p[0] = kRed;  // top-left
  EXPECT_EQ(PixelAt(marked, 0, 0), kRed);
  EXPECT_EQ(PixelAt(marked, 19, 19), 0xFF00FF00u);
  HBITMAP scaled = ScaleHBitmap(marked, 40, 10);
  EXPECT_EQ(SizeOf(scaled).cx, 40);
  EXPECT_EQ(SizeOf(scaled).cy, 10);
  // A size of 0 keeps the source's own, here 20.
  HBITMAP same = ScaleHBitmap(marked, 0, 0);
  EXPECT_EQ(SizeOf(same).cx, 20);
  EXPECT_EQ(ScaleHBitmap(nullptr, 10, 10), nullptr);
  EXPECT_EQ(LoadImageFileBitmap(u"/nonexistent.png", 10, 10), nullptr);
  EXPECT_EQ(CirclePngPath(30), "syspng\\circle_30.png");
  for (HBITMAP b : {marked, scaled, same}) DeleteObject(b);
}

TEST(DrawingHelpers, HeadPicturesComeFromTheDefaultsWhenThereIsNoOwnOne) {
  COrvantaApp app;
  // LoadHeadBitmap is given no module, so this slot has to be filled before it is called.
  app.m_context.m_hResourceDlls[3] = LoadLibraryW(platform::Utf8ToUtf16(platform::ProgramDir() + "../bin/packdelta.dll").c_str());
  ASSERT_NE(app.m_context.m_hResourceDlls[3], nullptr) << "the build lays out packdelta.dll";
  HBITMAP first = nullptr, last = nullptr, missing = nullptr;
  LoadPngFormResource(app.m_context.m_hResourceDlls[3], 703, &first);
  LoadPngFormResource(app.m_context.m_hResourceDlls[3], 971, &last);
  LoadPngFormResource(app.m_context.m_hResourceDlls[3], 1, &missing);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(missing, nullptr);
  const SIZE natural = SizeOf(first);
  auto sameAs = [&](HBITMAP a, HBITMAP b) {
    const SIZE s = SizeOf(a);
    if (s.cx != SizeOf(b).cx || s.cy != SizeOf(b).cy) return false;
    // Sampling every seventh pixel both ways keeps the number of full bitmap copies down.
    for (int y = 0; y < s.cy; y += 7)
      for (int x = 0; x < s.cx; x += 7)
        if (PixelAt(a, x, y) != PixelAt(b, x, y)) return false;
    return true;
  };
  struct Case {
    BOOL custom;
    int number;
    HBITMAP expected;
  };
  // Heads run from 1 to 68, so 0 and 69 lie just outside and give head 1. The custom case passes
  // 68 to show that the fallback ignores the number.
  for (const Case& c : {Case{FALSE, 0, first}, Case{FALSE, 69, first}, Case{FALSE, 1, first}, Case{FALSE, 68, last},
                        Case{TRUE, 68, first}}) {  // a custom head that cannot be read falls back to head 1
    // Asking for the natural size avoids scaling, which would change pixels and spoil the
    // comparison.
    HBITMAP head = LoadHeadBitmap(c.custom, c.number, u"/nonexistent/head.bmp", natural.cx, natural.cy);
    EXPECT_TRUE(sameAs(head, c.expected)) << c.number;
    DeleteObject(head);
  }
  HBITMAP small = LoadHeadBitmap(FALSE, 5, u"", 45, 45);
  EXPECT_EQ(SizeOf(small).cx, 45);
  for (HBITMAP b : {first, last, small}) DeleteObject(b);
  FreeLibrary(app.m_context.m_hResourceDlls[3]);
}

}  // namespace
