// A skinned window on a real X server: the form's pixels reach the server and a click sent to the
// server comes back as the button's notification. Run under xvfb-run (ctest -L display).
#include "platform/display/display.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/skin/skl_test_api.h"
#include "skin_fixture.h"
#include "testing/private_x_server.h"
#include "testing/pump_until.h"

// clang-format off
// After gtest: Xlib defines None, Bool and Status as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
// clang-format on

namespace {

const auto* const kOwnServer =
    testing::AddGlobalTestEnvironment(new display_test::PrivateXServer("1024x768x24"));

bool PumpUntil(const std::function<bool()>& done) {
  return test_child::PumpUntil(done, std::chrono::seconds(5), skin_test::Pump);
}

TEST(SkinOnScreen, TheMessageBoxFormIsShownAndItsButtonClicksThroughTheServer) {
  const char* display = getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
  ASSERT_EQ(platform::display::Start(), platform::display::Mode::kX11);
  Display* probe = XOpenDisplay(nullptr);
  ASSERT_NE(probe, nullptr);
  {
    const std::string dir = skin_test::ProgramDir() + "skin/";
    CSKLRes* skin = SKLGetSKLFacade()->OpenSkinW(platform::Utf8ToUtf16(dir + "Orvanta.skl").c_str(),
                                                 platform::Utf8ToUtf16(dir + "Orvanta.skn").c_str(), 0, 0, 0);
    ASSERT_NE(skin, nullptr);
    skin_test::FormWindow w(u"Skyloom_SystemNotify", skin);
    ASSERT_NE(w.form(), nullptr);
    SetWindowPos(w.hwnd(), nullptr, 100, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(w.hwnd(), SW_SHOW);
    const Window xw = platform::display::NativeWindowOf(w.hwnd());
    ASSERT_NE(xw, 0u);
    auto pixel = [&](int x, int y) {
      XImage* image = XGetImage(probe, xw, x, y, 1, 1, AllPlanes, ZPixmap);
      if (!image) return ~0ul;
      const unsigned long px = XGetPixel(image, 0, 0) & 0xFFFFFF;
      XDestroyImage(image);
      return px;
    };
    // The window's background and the blue face of "Button_Save" as the server shows them.
    const POINT save = skl::testing::CenterOf(skl::testing::Find(w.hwnd(), u"Button_Save"));
    EXPECT_TRUE(PumpUntil([&] { return pixel(100, 100) == 0xFFFFFF; })) << std::hex << pixel(100, 100);
    const unsigned long face = pixel(save.x, save.y - 8);
    EXPECT_GT(face & 0xFF, (face >> 16) & 0xFF) << std::hex << face;  // more blue than red

    skin_test::Notes().clear();
    XTestFakeMotionEvent(probe, -1, 100 + save.x, 80 + save.y, CurrentTime);
    XTestFakeButtonEvent(probe, 1, True, CurrentTime);
    XTestFakeButtonEvent(probe, 1, False, CurrentTime);
    XFlush(probe);
    ASSERT_TRUE(PumpUntil([] { return !skin_test::NotesOf(WM_SKL_CLICK).empty(); }));
    EXPECT_EQ(skin_test::NotesOf(WM_SKL_CLICK)[0].wParam,
              reinterpret_cast<WPARAM>(skl::testing::Find(w.hwnd(), u"Button_Save")));
    EXPECT_FALSE(skin_test::NotesOf(WM_SKL_MOUSEENTER).empty());
  }
  platform::display::Stop();
  XCloseDisplay(probe);
}

}  // namespace
