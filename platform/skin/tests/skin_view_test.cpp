// skin-view renders a form of the program skin to a PNG; the layered path composes once for a
// burst of redraw requests.
#include <cairo.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/display/display.h"
#include "platform/gfx/window_surface.h"
#include "skin_fixture.h"

namespace {

TEST(SkinView, RendersTheMessageBoxWithItsTextsToAPng) {
  const std::string out = "/tmp/skin-view-" + std::to_string(getpid()) + ".png";
  const std::string cmd =
      std::string(SKIN_VIEW) + " Skyloom_SystemNotify " + out + " --set Static_Title=Pemba > /dev/null";
  ASSERT_EQ(system(cmd.c_str()), 0);
  cairo_surface_t* png = cairo_image_surface_create_from_png(out.c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(png), 360);
  EXPECT_EQ(cairo_image_surface_get_height(png), 180);
  auto at = [&](int x, int y) {
    cairo_surface_flush(png);
    const auto* row = cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png);
    return reinterpret_cast<const uint32_t*>(row)[x];
  };
  EXPECT_EQ(at(100, 100), 0xFFFFFFFFu);  // the white body
  const uint32_t save = at(190, 145);    // inside "Button_Save", left of its text
  EXPECT_GT(save & 0xFF, (save >> 16) & 0xFF);
  // The title's text darkens some pixels of the title bar.
  int dark = 0;
  for (int x = 12; x < 120; ++x)
    for (int y = 8; y < 28; ++y) dark += (at(x, y) & 0xFF) < 0x80;
  EXPECT_GT(dark, 20);
  cairo_surface_destroy(png);
  unlink(out.c_str());
  EXPECT_NE(system((std::string(SKIN_VIEW) + " Skyloom_None /dev/null 2>/dev/null").c_str()), 0);
}

// A layer a program hides later (the room's connecting overlay) can be hidden for the picture.
TEST(SkinView, ShowsAndHidesLayersBeforeRendering) {
  const std::string out = "/tmp/skin-view-room-" + std::to_string(getpid()) + ".png";
  auto pixel = [&](const std::string& options, int x, int y) {
    const std::string cmd =
        std::string(SKIN_VIEW) + " Skyloom_VideoLive " + out + " " + options + " > /dev/null";
    EXPECT_EQ(system(cmd.c_str()), 0) << options;
    cairo_surface_t* png = cairo_image_surface_create_from_png(out.c_str());
    EXPECT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(png);
    const auto* row = cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png);
    const uint32_t value = reinterpret_cast<const uint32_t*>(row)[x];
    cairo_surface_destroy(png);
    return value;
  };
  // A point of the public chat, under the overlay.
  const uint32_t covered = pixel("", 700, 500);
  const uint32_t open = pixel("--hide Static_VideoWait", 700, 500);
  EXPECT_NE(covered, open);
  EXPECT_EQ(open, 0xFF1E182Cu);  // the chat's own ground
  unlink(out.c_str());
}

TEST(LayeredForms, ABurstOfRedrawsComposesOnce) {
  skin_test::FormWindow w(u"Skyloom_Test");
  SetWindowLongPtrW(w.hwnd(), GWL_EXSTYLE, GetWindowLongPtrW(w.hwnd(), GWL_EXSTYLE) | WS_EX_LAYERED);
  auto* b = w.form()->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_B", 0);
  b->SetBackgroundImage(
      static_cast<CSKLImageCom*>(skin_test::TestSkin()->GetResObject(SKL_RES_IMAGE, u"Btn.Normal")));
  ShowWindow(w.hwnd(), SW_SHOWNOACTIVATE);
  for (int i = 0; i < 20; ++i) static_cast<CSKLControlBaseCom*>(b)->DirectRedraw2();
  int composes = 0;
  MSG msg;
  while (PeekMessageW(&msg, w.hwnd(), 0, 0, PM_REMOVE)) {
    composes += msg.message >= WM_APP;
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(composes, 1);
  ASSERT_TRUE(platform::gfx::HasLayeredContent(w.hwnd()));
  auto pixels = platform::gfx::WindowPixels(w.hwnd());
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->Pixel(205, 5), 0xFFC82828u);
}

// A hidden overlay holds no store: a compose still queued when it hid, or a redraw asked of it
// while hidden, does not present it; it is composed as it shows.
TEST(LayeredForms, AHiddenFormIsNeverPresented) {
  platform::display::StartHeadless();  // the display drops a layered window's store as it hides
  skin_test::FormWindow w(u"Skyloom_Test");
  SetWindowLongPtrW(w.hwnd(), GWL_EXSTYLE, GetWindowLongPtrW(w.hwnd(), GWL_EXSTYLE) | WS_EX_LAYERED);
  auto* b = w.form()->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_B", 0);
  b->SetBackgroundImage(
      static_cast<CSKLImageCom*>(skin_test::TestSkin()->GetResObject(SKL_RES_IMAGE, u"Btn.Normal")));
  static_cast<CSKLControlBaseCom*>(b)->DirectRedraw2();
  w.form()->DirectDraw(TRUE);
  skin_test::Pump();
  EXPECT_EQ(platform::gfx::WindowPixels(w.hwnd()), nullptr) << "never shown";

  ShowWindow(w.hwnd(), SW_SHOWNOACTIVATE);
  auto shown = platform::gfx::WindowPixels(w.hwnd());
  ASSERT_NE(shown, nullptr) << "composed as it shows";
  EXPECT_EQ(shown->Pixel(205, 5), 0xFFC82828u);
  shown.reset();
  skin_test::Pump();

  static_cast<CSKLControlBaseCom*>(b)->DirectRedraw2();  // a compose queued, then the window hides
  ShowWindow(w.hwnd(), SW_HIDE);
  skin_test::Pump();
  w.form()->DirectDraw(TRUE);
  EXPECT_EQ(platform::gfx::WindowPixels(w.hwnd()), nullptr) << "hidden: no store made again";
}

}  // namespace
