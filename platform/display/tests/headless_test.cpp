// Painting and window pictures without a display.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/display/display.h"
#include "platform/display/tests/display_fixture.h"
#include "platform/gfx/window_surface.h"

using display_test::MakeWindow;
using display_test::PumpUntil;
using display_test::Rec;

namespace {

class Headless : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(platform::display::StartHeadless(), platform::display::Mode::kHeadless);
    // The recorder outlives a test, so its messages, paint rectangles, colour and hit test go back
    // to their defaults here.
    Rec() = display_test::Recorder{};
  }
  void TearDown() override {
    // Windows go first, while the display that they were created under is still running.
    for (HWND h : windows_) DestroyWindow(h);
    platform::display::Stop();
  }
  HWND Track(HWND h) {
    windows_.push_back(h);
    return h;
  }

  // A pixel of a window picture written to a PNG file, as premultiplied ARGB.
  uint32_t PixelOfPng(HWND hwnd, int x, int y) {
    // The process id keeps test processes running side by side from overwriting each other's
    // picture.
    const std::string path = "/tmp/orvanta_display_" + std::to_string(getpid()) + ".png";
    EXPECT_TRUE(platform::display::RenderWindowToPng(hwnd, path));
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    uint32_t px = 0;
    // A file that cannot be read, or a point beyond the right or bottom edge, leaves px at 0. The
    // tests expect non-zero pixels, so such a failure shows up as a mismatch.
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && x < cairo_image_surface_get_width(s) &&
        y < cairo_image_surface_get_height(s))
      px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) +
                                       y * cairo_image_surface_get_stride(s))[x];
    cairo_surface_destroy(s);
    unlink(path.c_str());
    return px;
  }

  std::vector<HWND> windows_;
};

TEST_F(Headless, ShownWindowsPaintAndInvalidationsCoalesce) {
  HWND w = Track(MakeWindow(10, 10, 100, 50));
  EXPECT_EQ(Rec().paintRects.size(), 0u) << "hidden windows do not paint";
  ShowWindow(w, SW_SHOW);
  ASSERT_TRUE(PumpUntil([] { return !Rec().paintRects.empty(); }));
  EXPECT_EQ(Rec().paintRects[0].right, 100);
  EXPECT_EQ(PixelOfPng(w, 50, 25), 0xFFFF0000u);

  RECT a{0, 0, 10, 10}, b{20, 20, 30, 30};
  InvalidateRect(w, &a, TRUE);
  InvalidateRect(w, &b, TRUE);
  // Cleared after both invalidations and before pumping, so what is counted next is the painting
  // they caused.
  Rec().paintRects.clear();
  // The condition never holds, so this pumps for the full 100 ms and gives an unwanted second
  // WM_PAINT time to appear.
  PumpUntil([] { return false; }, 100);
  ASSERT_EQ(Rec().paintRects.size(), 1u) << "two invalidations, one WM_PAINT";
  // The paint rectangle is the bounding box of both areas: 0 to 10 joined with 20 to 30 gives 0 to
  // 30.
  EXPECT_EQ(Rec().paintRects[0].left, 0);
  EXPECT_EQ(Rec().paintRects[0].bottom, 30);
}

TEST_F(Headless, PaintingIsClippedToTheUpdateRegion) {
  HWND w = Track(MakeWindow(0, 0, 40, 40));
  ShowWindow(w, SW_SHOW);
  ASSERT_TRUE(PumpUntil([] { return !Rec().paintRects.empty(); }));
  // RecordingProc will now fill the whole client area in blue, so any pixel still red was kept by
  // the clip and not by the handler.
  Rec().color = RGB(0, 0, 255);
  RECT corner{0, 0, 10, 10};
  InvalidateRect(w, &corner, FALSE);
  platform::gfx::PaintNow(w);  // as a screenshot does: what is pending, at once
  EXPECT_EQ(PixelOfPng(w, 5, 5), 0xFF0000FFu);
  EXPECT_EQ(PixelOfPng(w, 20, 20), 0xFFFF0000u) << "the fill outside the update region was clipped";
}

TEST_F(Headless, ChildWindowsDrawIntoTheirParentsPicture) {
  HWND parent = Track(MakeWindow(0, 0, 60, 60));
  HWND child = CreateWindowExW(0, display_test::RecordingClass(), u"", WS_CHILD | WS_VISIBLE, 20, 20, 10, 10,
                               parent, nullptr, nullptr, nullptr);
  ShowWindow(parent, SW_SHOW);
  // Parent and child share the recording class, so two paints are awaited. Drawing green earlier
  // could let the child's pending red paint cover it.
  ASSERT_TRUE(PumpUntil([] { return Rec().paintRects.size() >= 2; }));
  HDC dc = GetDC(child);
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  RECT all{0, 0, 100, 100};
  FillRect(dc, &all, green);  // clipped to the child
  DeleteObject(green);
  ReleaseDC(child, dc);
  // The child covers 20 to 30 in its parent: (25, 25) lies inside it, and (35, 35) lies outside it
  // but within the 100 x 100 fill, so it shows whether the clip held.
  EXPECT_EQ(PixelOfPng(parent, 25, 25), 0xFF00FF00u);
  EXPECT_EQ(PixelOfPng(parent, 35, 35), 0xFFFF0000u);
  EXPECT_EQ(PixelOfPng(child, 1, 1), 0xFF00FF00u) << "a child's picture is its part of the parent's";
}

TEST_F(Headless, LayeredWindowsShowWhatUpdateLayeredWindowGave) {
  HWND w = Track(MakeWindow(0, 0, 1, 1, WS_EX_LAYERED));
  BITMAPINFO info{};
  // The negative height makes the rows run from the top down.
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 30, -20, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP content = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Colour is premultiplied by alpha: red 0x40 under alpha 0x80 is about half intensity. The same
  // value is expected back from the picture below, so nothing may multiply it again.
  for (int i = 0; i < 30 * 20; ++i) static_cast<uint32_t*>(bits)[i] = 0x80400000;  // half-transparent red
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, content);
  POINT at{100, 200}, origin{0, 0};
  SIZE size{30, 20};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(UpdateLayeredWindow(w, nullptr, &at, &size, mem, &origin, 0, &blend, ULW_ALPHA));
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right - r.left, 30) << "the window takes the content's place and size";
  ShowWindow(w, SW_SHOWNOACTIVATE);
  // Waits the whole 50 ms, so that a WM_PAINT sent by mistake would be recorded before the check.
  PumpUntil([] { return false; }, 50);
  EXPECT_TRUE(Rec().paintRects.empty()) << "layered windows get no WM_PAINT";
  EXPECT_EQ(PixelOfPng(w, 5, 5), 0x80400000u);
  // The arguments are those that succeeded above; the missing WS_EX_LAYERED style alone makes this
  // call fail.
  EXPECT_FALSE(UpdateLayeredWindow(Track(MakeWindow(0, 0, 5, 5)), nullptr, &at, &size, mem, &origin, 0,
                                   &blend, ULW_ALPHA))
      << "only layered windows";
  // The bitmap is selected out before the DC and the bitmap are deleted, as it cannot be deleted
  // while a DC holds it.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(content);
}

// What a skinned overlay does: draw on the window's own store and show it from there.
TEST_F(Headless, ALayeredWindowDrawnOnItsStoreHoldsItOnceUntilHidden) {
  HWND w = Track(MakeWindow(0, 0, 30, 20, WS_EX_LAYERED));
  HDC dc = GetDC(w);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 30, 20};
  FillRect(dc, &all, red);
  POINT origin{0, 0};
  SIZE size{30, 20};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // The source is the window's own DC rather than a memory DC, which is what lets the picture stay
  // in the window's store. The null position leaves the window where it is.
  ASSERT_TRUE(UpdateLayeredWindow(w, nullptr, nullptr, &size, dc, &origin, 0, &blend, ULW_ALPHA));
  ReleaseDC(w, dc);
  DeleteObject(red);
  ShowWindow(w, SW_SHOWNOACTIVATE);
  EXPECT_EQ(PixelOfPng(w, 5, 5), 0xFFFF0000u);
  // Compares the objects themselves, not their colours: a copy with equal pixels would fail.
  EXPECT_EQ(platform::gfx::WindowPixels(w), platform::gfx::WindowSurface(w))
      << "shown from its store, no copy";
  ShowWindow(w, SW_HIDE);
  EXPECT_EQ(platform::gfx::WindowPixels(w), nullptr) << "a hidden overlay keeps no pixels";
}

TEST_F(Headless, ClipboardKeepsText) {
  // Text outside ASCII goes in and must come back unchanged, with no X server to hold the
  // selection.
  EXPECT_TRUE(platform::display::SetClipboardText(u"复制的文字"));
  EXPECT_EQ(platform::display::GetClipboardText(), std::u16string(u"复制的文字"));
}

}  // namespace
