// Real X windows under Xvfb: pixels read back from the server, input sent to the server with
// XTEST arriving as window messages. Run with `xvfb-run -a ctest -L display`.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "platform/display/display.h"
#include "platform/display/tests/display_fixture.h"
#include "platform/display/tests/screen_probe.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/window_surface.h"
#include "testing/child_process.h"
#include "testing/private_x_server.h"
#include "testing/window_manager.h"

// clang-format off
// After gtest: Xlib defines None, Bool and Status as macros.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>
// clang-format on

using display_test::MakeWindow;
using display_test::PumpUntil;
using display_test::Rec;

namespace {

const auto* const kPrivateServer =
    testing::AddGlobalTestEnvironment(new display_test::PrivateXServer("1280x1024x24"));

class X11 : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
    ASSERT_EQ(platform::display::Start(), platform::display::Mode::kX11);
    probe_ = XOpenDisplay(nullptr);
    ASSERT_NE(probe_, nullptr);
    Rec() = display_test::Recorder{};
  }
  void TearDown() override {
    for (HWND h : windows_) DestroyWindow(h);
    platform::display::Stop();
    if (probe_) XCloseDisplay(probe_);
  }

  // A shown, painted window at a screen position, mapped on the server.
  HWND Shown(int x, int y, int w, int h, DWORD exStyle = 0) {
    HWND hwnd = MakeWindow(x, y, w, h, exStyle);
    windows_.push_back(hwnd);
    ShowWindow(hwnd, SW_SHOW);
    const Window xw = platform::display::NativeWindowOf(hwnd);
    EXPECT_NE(xw, 0u);
    EXPECT_TRUE(PumpUntil([&] {
      XWindowAttributes a;
      return XGetWindowAttributes(probe_, xw, &a) && a.map_state == IsViewable;
    }));
    return hwnd;
  }

  // A pixel of a window as the X server has it (0xRRGGBB).
  unsigned long ServerPixel(HWND hwnd, int x, int y) {
    XImage* image =
        XGetImage(probe_, platform::display::NativeWindowOf(hwnd), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0ul;
    const unsigned long px = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return px;
  }

  void Click(int x, int y, unsigned button = 1) {
    XTestFakeMotionEvent(probe_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(probe_, button, True, CurrentTime);
    XTestFakeButtonEvent(probe_, button, False, CurrentTime);
    XFlush(probe_);
  }

  void Type(KeySym key, KeySym modifier = 0) {
    const KeyCode mod = modifier ? XKeysymToKeycode(probe_, modifier) : 0;
    const KeyCode code = XKeysymToKeycode(probe_, key);
    if (mod) XTestFakeKeyEvent(probe_, mod, True, CurrentTime);
    XTestFakeKeyEvent(probe_, code, True, CurrentTime);
    XTestFakeKeyEvent(probe_, code, False, CurrentTime);
    if (mod) XTestFakeKeyEvent(probe_, mod, False, CurrentTime);
    XFlush(probe_);
  }

  // Starts openbox with a window of the test's own framed, the mark; the display is restarted, as
  // it learns of the manager when it starts.
  void StartWindowManager() {
    ASSERT_TRUE(manager_.Start(probe_, [] { PumpUntil([] { return false; }, 1); }))
        << "openbox did not start";
    mark_ = XCreateSimpleWindow(probe_, DefaultRootWindow(probe_), 0, 0, 10, 10, 0, 0, 0);
    ASSERT_TRUE(
        display_test::WindowManager::MapFramed(probe_, mark_, [] { PumpUntil([] { return false; }, 1); }));
    platform::display::Stop();
    ASSERT_EQ(platform::display::Start(), platform::display::Mode::kX11);
  }
  // Returns once the manager has served what reached the server before: it serves requests in
  // turn, and the mark it is asked to move moves last.
  void AwaitManager() {
    const auto before = Origin(mark_);
    XMoveWindow(probe_, mark_, before.first + 7, before.second + 5);
    XFlush(probe_);
    ASSERT_TRUE(PumpUntil([&] { return Origin(mark_) != before; }, 30000))
        << "the manager did not move the mark";
  }
  std::pair<int, int> Origin(Window w) {
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(probe_, w, DefaultRootWindow(probe_), 0, 0, &x, &y, &child);
    return std::pair{x, y};
  }

  Display* probe_ = nullptr;
  display_test::WindowManager manager_;
  Window mark_ = 0;
  std::vector<HWND> windows_;
};

TEST_F(X11, WindowPixelsReachTheServer) {
  HWND w = Shown(40, 50, 120, 80);
  ASSERT_TRUE(PumpUntil([&] { return ServerPixel(w, 60, 40) == 0xFF0000; }))
      << std::hex << ServerPixel(w, 60, 40);
  XWindowAttributes a;
  XGetWindowAttributes(probe_, platform::display::NativeWindowOf(w), &a);
  EXPECT_EQ(a.width, 120);
  EXPECT_EQ(a.height, 80);

  // Drawing through GetDC shows at once; moving the window moves the X window.
  HDC dc = GetDC(w);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  RECT box{0, 0, 10, 10};
  FillRect(dc, &box, blue);
  DeleteObject(blue);
  ReleaseDC(w, dc);
  EXPECT_TRUE(PumpUntil([&] { return ServerPixel(w, 5, 5) == 0x0000FF; }));
  SetWindowPos(w, nullptr, 200, 210, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_TRUE(PumpUntil([&] {
    int x, y;
    Window child;
    XTranslateCoordinates(probe_, platform::display::NativeWindowOf(w), DefaultRootWindow(probe_), 0, 0, &x,
                          &y, &child);
    return x == 200 && y == 210;
  }));
}

// Whether `address` lies in a System V shared-memory mapping of this process.
bool InSharedSegment(const void* address) {
  std::ifstream maps("/proc/self/maps");
  const auto at = reinterpret_cast<uintptr_t>(address);
  for (std::string line; std::getline(maps, line);) {
    std::istringstream in(line);
    std::string range, perms, offset, dev, inode, path;
    in >> range >> perms >> offset >> dev >> inode >> path;
    const uintptr_t from = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
    const uintptr_t to = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
    if (at >= from && at < to) return path.rfind("/SYSV", 0) == 0;
  }
  return false;
}

TEST_F(X11, TheBackingStoreIsSharedWithTheServerThroughResizesAndRestarts) {
  HWND w = Shown(40, 50, 120, 80);
  ASSERT_TRUE(PumpUntil([&] { return ServerPixel(w, 60, 40) == 0xFF0000; }));
  auto store = platform::gfx::WindowPixels(w);
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(InSharedSegment(store->bits()));
  store.reset();

  // Resized while the server may still be reading the last put: the new, larger store shows the
  // repaint everywhere.
  HDC dc = GetDC(w);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  RECT all{0, 0, 120, 80};
  FillRect(dc, &all, blue);
  DeleteObject(blue);
  ReleaseDC(w, dc);
  Rec().color = RGB(0, 255, 0);
  SetWindowPos(w, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(PumpUntil([&] {
    return ServerPixel(w, 5, 5) == 0x00FF00 && ServerPixel(w, 190, 140) == 0x00FF00;
  })) << std::hex
      << ServerPixel(w, 5, 5) << " " << ServerPixel(w, 190, 140);

  // The display restarts under the window: the store lent by the closed connection is put through
  // the new one as plain memory, and the next store is lent by the new connection.
  platform::display::Stop();
  ASSERT_EQ(platform::display::Start(), platform::display::Mode::kX11);
  Rec().color = RGB(0, 0, 255);
  InvalidateRect(w, nullptr, TRUE);
  EXPECT_TRUE(PumpUntil([&] { return ServerPixel(w, 100, 70) == 0x0000FF; }))
      << std::hex << ServerPixel(w, 100, 70);
  SetWindowPos(w, nullptr, 0, 0, 160, 100, SWP_NOMOVE | SWP_NOZORDER);
  Rec().color = RGB(255, 255, 0);
  InvalidateRect(w, nullptr, TRUE);
  EXPECT_TRUE(PumpUntil([&] { return ServerPixel(w, 150, 90) == 0xFFFF00; }))
      << std::hex << ServerPixel(w, 150, 90);
  store = platform::gfx::WindowPixels(w);
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(InSharedSegment(store->bits()));
}

TEST_F(X11, ClicksArriveInClientCoordinates) {
  HWND w = Shown(100, 100, 200, 150);
  PumpUntil([] { return !Rec().paintRects.empty(); });
  Click(130, 145);
  ASSERT_TRUE(PumpUntil([] { return Rec().Count(WM_LBUTTONUP) == 1; }));
  const MSG* down = Rec().Last(WM_LBUTTONDOWN);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(GET_X_LPARAM(down->lParam), 30);
  EXPECT_EQ(GET_Y_LPARAM(down->lParam), 45);
  EXPECT_EQ(down->wParam & MK_LBUTTON, MK_LBUTTON);
  const MSG* cursor = Rec().Last(WM_SETCURSOR);
  ASSERT_NE(cursor, nullptr) << "the window chooses its cursor";
  EXPECT_EQ(LOWORD(cursor->lParam), HTCLIENT);
  EXPECT_EQ(reinterpret_cast<HWND>(cursor->wParam), w);

  Click(131, 146);  // soon after and close by: a double click for a CS_DBLCLKS class
  ASSERT_TRUE(PumpUntil([] { return Rec().Count(WM_LBUTTONUP) == 2; }));
  EXPECT_EQ(Rec().Count(WM_LBUTTONDBLCLK), 1);

  Click(150, 150, 3);
  Click(150, 150, 4);  // wheel up
  ASSERT_TRUE(PumpUntil([] { return Rec().Count(WM_MOUSEWHEEL) == 1; }));
  EXPECT_EQ(Rec().Count(WM_RBUTTONDOWN), 1);
  EXPECT_EQ(static_cast<short>(HIWORD(Rec().Last(WM_MOUSEWHEEL)->wParam)), 120);
  EXPECT_EQ(GET_X_LPARAM(Rec().Last(WM_MOUSEWHEEL)->lParam), 150) << "wheel positions are screen positions";
}

// The pointer going from one window into another under the same cursor shape shows that shape
// there too, not the root window's.
TEST_F(X11, AWindowEnteredShowsTheCursorShown) {
  HWND left = Shown(100, 100, 100, 100);
  HWND right = Shown(200, 100, 100, 100);
  const auto serial = [&] {
    XFixesCursorImage* image = XFixesGetCursorImage(probe_);
    const unsigned long value = image ? image->cursor_serial : 0;
    if (image) XFree(image);
    return value;
  };
  const auto asked = [](HWND hwnd) {  // the window was asked for its cursor
    return std::any_of(Rec().messages.begin(), Rec().messages.end(),
                       [&](const MSG& m) { return m.message == WM_SETCURSOR && m.hwnd == hwnd; });
  };
  const auto moveTo = [&](int x, int y) {
    XTestFakeMotionEvent(probe_, -1, x, y, CurrentTime);
    XSync(probe_, False);  // the pointer is there once the server answered
  };
  moveTo(20, 20);
  const unsigned long root = serial();
  moveTo(150, 150);
  ASSERT_TRUE(PumpUntil([&] { return asked(left) && serial() != root; }))
      << "the window kept the root's cursor";
  const unsigned long shown = serial();
  moveTo(250, 150);
  EXPECT_TRUE(PumpUntil([&] { return asked(right) && serial() == shown; }))
      << "the cursor entering the second window: " << serial() << ", shown " << shown << ", root " << root;
}

TEST_F(X11, KeysArriveWithVirtualKeysAndCharacters) {
  HWND w = Shown(10, 10, 100, 100);
  ASSERT_TRUE(PumpUntil([&] {
    return display_test::HasKeyboard(probe_, platform::display::NativeWindowOf(w));
  })) << "showing a window activates it and gives it the keyboard";
  Type(XK_a);
  Type(XK_a, XK_Shift_L);
  Type(XK_Escape);
  Type(XK_Return);
  Type(XK_F4, XK_Alt_L);
  // Seven keys go up: a, A and Shift, Escape, Return, F4 and Alt.
  ASSERT_TRUE(PumpUntil([] { return Rec().Count(WM_KEYUP) + Rec().Count(WM_SYSKEYUP) >= 7; }));

  std::vector<WPARAM> downs, chars;
  for (const MSG& m : Rec().messages) {
    if (m.message == WM_KEYDOWN) downs.push_back(m.wParam);
    if (m.message == WM_CHAR) chars.push_back(m.wParam);
  }
  EXPECT_EQ(downs, (std::vector<WPARAM>{'A', VK_SHIFT, 'A', VK_ESCAPE, VK_RETURN}));
  EXPECT_EQ(chars, (std::vector<WPARAM>{'a', 'A', 27, 13}));
  const MSG* alt = Rec().Last(WM_SYSKEYDOWN);
  EXPECT_EQ(alt->wParam, VK_F4);
  EXPECT_TRUE(alt->lParam & (1 << 29)) << "the Alt bit";
  EXPECT_EQ(Rec().Count(WM_KEYUP), 5);
}

// Characters come from translating a key-down the program did not eat, and come before the keys
// queued behind it; the first key after the display starts, typed with a keymap changed just
// before (as xdotool does for characters the keyboard lacks), is read with that keymap.
TEST_F(X11, CharactersComeOnlyFromTranslatedKeyDownsInOrder) {
  HWND w = Shown(10, 10, 100, 100);
  const Window xw = platform::display::NativeWindowOf(w);
  ASSERT_TRUE(PumpUntil([&] { return display_test::HasKeyboard(probe_, xw); }));
  // xdotool types a character the keymap lacks by mapping a spare key to it for as long as the
  // key is down: the first key after start comes with a keymap changed since the display opened,
  // and the second with another.
  const std::string nihao = reinterpret_cast<const char*>(u8"你好");  // narrow literals are code page 936
  std::string typist;
  std::thread xdotool([&] {
    typist = display_test::FirstLine("LC_ALL=C.UTF-8 xdotool type --delay 300 '" + nihao + "' && echo typed");
  });
  PumpUntil([] { return Rec().Count(WM_CHAR) >= 2; }, 20000);
  xdotool.join();
  ASSERT_EQ(typist, "typed");
  std::u16string first;
  for (const MSG& m : Rec().messages)
    if (m.message == WM_CHAR) first += static_cast<char16_t>(m.wParam);
  EXPECT_EQ(first, u"你好");

  for (KeySym k : {XK_a, XK_Return, XK_b, XK_Return, XK_Return, XK_c}) Type(k);
  XSync(probe_, False);

  // A loop that eats Enter, as the room does with the chat box focused; all keys are queued
  // before it looks.
  std::u16string typed;
  test_child::PumpUntil([&] { return typed.find(u'c') != std::u16string::npos; }, std::chrono::seconds(10),
                        [&] {
                          MSG m;
                          while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                            if (m.message == WM_CHAR) typed += static_cast<char16_t>(m.wParam);
                            if (m.message == WM_KEYDOWN)
                              typed += u'[';  // where each key-down lies among the characters
                            if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN) continue;
                            TranslateMessage(&m);
                            DispatchMessageW(&m);
                          }
                        });
  EXPECT_EQ(typed, u"[a[[b[[[c");
}

// A key-down the loop eats keeps its characters to itself: an eaten Ctrl+A does not make the plain
// A typed after it type Ctrl+A's character.
TEST_F(X11, AnEatenKeyDownLendsItsCharactersToNoLaterPressOfThatKey) {
  HWND w = Shown(10, 10, 100, 100);
  ASSERT_TRUE(
      PumpUntil([&] { return display_test::HasKeyboard(probe_, platform::display::NativeWindowOf(w)); }));
  Type(XK_a, XK_Control_L);
  Type(XK_a);
  Type(XK_b);
  XSync(probe_, False);
  std::u16string typed;
  bool ctrlDown = false;
  test_child::PumpUntil([&] { return typed.find(u'b') != std::u16string::npos; }, std::chrono::seconds(10),
                        [&] {
                          MSG m;
                          while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                            if (m.message == WM_KEYDOWN && m.wParam == VK_CONTROL) ctrlDown = true;
                            if (m.message == WM_KEYUP && m.wParam == VK_CONTROL) ctrlDown = false;
                            if (m.message == WM_CHAR) typed += static_cast<char16_t>(m.wParam);
                            if (m.message == WM_KEYDOWN && m.wParam == 'A' && ctrlDown)
                              continue;  // a box's Select All
                            TranslateMessage(&m);
                            DispatchMessageW(&m);
                          }
                        });
  EXPECT_EQ(typed, u"ab");
}

TEST_F(X11, CloseRequestFromTheWindowManagerIsWmClose) {
  HWND w = Shown(0, 0, 50, 50);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = platform::display::NativeWindowOf(w);
  e.xclient.message_type = XInternAtom(probe_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(probe_, "WM_DELETE_WINDOW", False));
  XSendEvent(probe_, e.xclient.window, False, NoEventMask, &e);
  XFlush(probe_);
  EXPECT_TRUE(PumpUntil([] { return Rec().Count(WM_CLOSE) == 1; }));
}

// The window manager keeps an owned window above its owner; every window carries the program's
// names, here taken from the test program's file.
TEST_F(X11, OwnedWindowsAreTransientForTheirOwnerAndAllCarryTheProgramsNames) {
  HWND owner = Shown(10, 10, 100, 100);
  HWND owned = display_test::MakeWindow(30, 30, 50, 50, 0, owner);
  windows_.insert(windows_.begin(), owned);
  ShowWindow(owned, SW_SHOW);
  const Window ownedX = platform::display::NativeWindowOf(owned);
  ASSERT_TRUE(PumpUntil([&] {
    XWindowAttributes a;
    return XGetWindowAttributes(probe_, ownedX, &a) && a.map_state == IsViewable;
  }));
  Window to = 0;
  ASSERT_TRUE(XGetTransientForHint(probe_, ownedX, &to));
  EXPECT_EQ(to, platform::display::NativeWindowOf(owner));
  EXPECT_FALSE(XGetTransientForHint(probe_, platform::display::NativeWindowOf(owner), &to));
  for (HWND h : {owner, owned}) {
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(probe_, platform::display::NativeWindowOf(h), &hint));
    EXPECT_STREQ(hint.res_name, "platform_display_x11_tests");
    EXPECT_STREQ(hint.res_class, "platform_display_x11_tests");
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
}

// Each window tells a window manager and a compositor what it is, and none goes nameless: a window
// without a title is named after its owner and what it is.
TEST_F(X11, WindowsCarryTheTypeADesktopExpectsAndANonEmptyName) {
  for (const char16_t* cls : {u"#32768", u"ComboLBox", u"tooltips_class32"}) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = cls;
    RegisterClassW(&wc);
  }
  HWND room = Shown(10, 10, 300, 200);
  auto owned = [&](const char16_t* cls, DWORD ex) {
    HWND h = cls ? CreateWindowExW(ex, cls, u"", WS_POPUP, 40, 40, 60, 40, room, nullptr, nullptr, nullptr)
                 : CreateWindowExW(ex, display_test::RecordingClass(), u"", WS_POPUP, 40, 40, 60, 40, room,
                                   nullptr, nullptr, nullptr);
    windows_.insert(windows_.begin(), h);
    ShowWindow(h, SW_SHOWNOACTIVATE);
    return h;
  };
  const struct {
    HWND hwnd;
    const char* type;
    const char8_t* name;
  } cases[] = {
      {room, "_NET_WM_WINDOW_TYPE_NORMAL", u8"测试窗口"},
      {owned(nullptr, 0), "_NET_WM_WINDOW_TYPE_DIALOG", u8"测试窗口 - 对话框"},
      {owned(nullptr, WS_EX_TOOLWINDOW), "_NET_WM_WINDOW_TYPE_UTILITY", u8"测试窗口 - 工具窗口"},
      {owned(nullptr, WS_EX_LAYERED), "_NET_WM_WINDOW_TYPE_NOTIFICATION", u8"测试窗口 - 通知"},
      {owned(u"#32768", WS_EX_TOOLWINDOW | WS_EX_TOPMOST), "_NET_WM_WINDOW_TYPE_POPUP_MENU",
       u8"测试窗口 - 菜单"},
      {owned(u"ComboLBox", WS_EX_TOOLWINDOW), "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", u8"测试窗口 - 下拉列表"},
      {owned(u"tooltips_class32", WS_EX_NOACTIVATE), "_NET_WM_WINDOW_TYPE_TOOLTIP", u8"测试窗口 - 提示"},
  };
  for (const auto& c : cases) {
    const Window xw = platform::display::NativeWindowOf(c.hwnd);
    ASSERT_TRUE(PumpUntil([&] {
      XWindowAttributes a;
      return XGetWindowAttributes(probe_, xw, &a) && a.map_state == IsViewable;
    }));
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(probe_, xw, XInternAtom(probe_, "_NET_WM_WINDOW_TYPE", False), 0, 4, False, XA_ATOM,
                       &type, &format, &n, &after, &data);
    ASSERT_EQ(n, 1u) << c.type;
    char* name = XGetAtomName(probe_, *reinterpret_cast<Atom*>(data));
    EXPECT_STREQ(name, c.type);
    XFree(name);
    XFree(data);
    data = nullptr;
    XGetWindowProperty(probe_, xw, XInternAtom(probe_, "_NET_WM_NAME", False), 0, 256, False,
                       XInternAtom(probe_, "UTF8_STRING", False), &type, &format, &n, &after, &data);
    EXPECT_EQ(std::string(data ? reinterpret_cast<char*>(data) : ""), reinterpret_cast<const char*>(c.name))
        << c.type;
    if (data) XFree(data);
  }
}

// A window shown by the user's click carries that click's time for a window manager to focus it by;
// one shown without activation carries 0, which asks the manager not to; and the manager's offer of
// the focus to a window a modal pop-up disables goes to the pop-up, as Win32 activates it.
TEST_F(X11, UserTimesOnShownWindowsAndTheFocusOfferedToADisabledOwner) {
  HWND owner = Shown(10, 10, 300, 200);
  Click(50, 50);
  ASSERT_TRUE(PumpUntil([] { return Rec().Count(WM_LBUTTONUP) >= 1; }));
  const Atom userTime = XInternAtom(probe_, "_NET_WM_USER_TIME", False);
  auto timeOf = [&](HWND h) {
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(probe_, platform::display::NativeWindowOf(h), userTime, 0, 1, False, XA_CARDINAL,
                       &type, &format, &n, &after, &data);
    const long value = n == 1 ? *reinterpret_cast<long*>(data) : -1;
    if (data) XFree(data);
    return value;
  };
  HWND quiet = display_test::MakeWindow(40, 40, 50, 50, 0, owner);
  windows_.insert(windows_.begin(), quiet);
  ShowWindow(quiet, SW_SHOWNOACTIVATE);
  HWND popup = display_test::MakeWindow(60, 60, 80, 60, 0, owner);
  windows_.insert(windows_.begin(), popup);
  ShowWindow(popup, SW_SHOW);
  const Window popupX = platform::display::NativeWindowOf(popup);
  ASSERT_TRUE(PumpUntil([&] { return display_test::HasKeyboard(probe_, popupX); }))
      << "the pop-up shown active has the keyboard";
  EXPECT_EQ(timeOf(quiet), 0);
  EXPECT_GT(timeOf(popup), 0);

  // The owner under the modal pop-up is offered the focus: the pop-up keeps it.
  Click(20, 20);
  ASSERT_TRUE(PumpUntil([&] {
    return display_test::HasKeyboard(probe_, platform::display::NativeWindowOf(owner));
  })) << "a click gives the owner the keyboard";
  EnableWindow(owner, FALSE);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = platform::display::NativeWindowOf(owner);
  e.xclient.message_type = XInternAtom(probe_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(probe_, "WM_TAKE_FOCUS", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(probe_, e.xclient.window, False, NoEventMask, &e);
  XFlush(probe_);
  EXPECT_TRUE(PumpUntil([&] { return display_test::HasKeyboard(probe_, popupX); }));
  EnableWindow(owner, TRUE);
}

// Under a window manager (openbox, where installed) an owned window stays above its owner when the
// owner is clicked.
TEST_F(X11, AnOwnedWindowStaysAboveItsOwnerClickedUnderAWindowManager) {
  if (!display_test::WindowManager::Installed()) GTEST_SKIP() << "openbox is not installed";
  ASSERT_NO_FATAL_FAILURE(StartWindowManager());
  HWND owner = Shown(100, 100, 400, 300);
  HWND owned = display_test::MakeWindow(150, 150, 100, 100, 0, owner);
  windows_.insert(windows_.begin(), owned);
  ShowWindow(owned, SW_SHOW);
  // The child of the root holding a window: its manager's frame.
  auto frame = [&](HWND h) {
    Window w = platform::display::NativeWindowOf(h), root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    while (XQueryTree(probe_, w, &root, &parent, &children, &n) && parent != root) {
      if (children) XFree(children);
      w = parent;
    }
    if (children) XFree(children);
    return w;
  };
  auto above = [&] {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    XQueryTree(probe_, DefaultRootWindow(probe_), &root, &parent, &children, &n);
    int ownerAt = -1, ownedAt = -1;
    for (unsigned i = 0; i < n; ++i) {
      if (children[i] == frame(owner)) ownerAt = static_cast<int>(i);
      if (children[i] == frame(owned)) ownedAt = static_cast<int>(i);
    }
    if (children) XFree(children);
    return ownerAt >= 0 && ownedAt > ownerAt && frame(owned) != platform::display::NativeWindowOf(owned);
  };
  ASSERT_TRUE(PumpUntil(above, 10000));
  Rec().messages.clear();
  Click(400, 350);
  ASSERT_TRUE(PumpUntil([] { return Rec().Count(WM_LBUTTONUP) == 1; }, 30000));
  // Whatever the click made the manager and the display restack, the manager has done by now.
  ASSERT_NO_FATAL_FAILURE(AwaitManager());
  EXPECT_TRUE(above());
}

// Under a window manager, a window the program minimised and the manager brought back (as a taskbar
// does, asked to activate it) is restored for the program too: it has the keyboard focus, and the
// first click on it is the program's.
TEST_F(X11, AWindowTheManagerRestoresIsRestoredAndTakesTheFirstClick) {
  if (!display_test::WindowManager::Installed()) GTEST_SKIP() << "openbox is not installed";
  ASSERT_NO_FATAL_FAILURE(StartWindowManager());
  HWND hwnd = Shown(200, 200, 300, 200);
  const Window xw = platform::display::NativeWindowOf(hwnd);
  auto viewable = [&] {
    XWindowAttributes a;
    return XGetWindowAttributes(probe_, xw, &a) && a.map_state == IsViewable;
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The manager has framed the window (and served what came before): it hears the request.
    ASSERT_NO_FATAL_FAILURE(AwaitManager());
    ShowWindow(hwnd, SW_MINIMIZE);
    if (!PumpUntil([&] { return !viewable(); }, 10000)) {
      // A busy manager may have let the request pass while it still framed the window: the same
      // request again, as the program made it.
      XIconifyWindow(probe_, xw, DefaultScreen(probe_));
      XFlush(probe_);
    }
    ASSERT_TRUE(PumpUntil([&] { return !viewable(); }, 30000)) << "the manager did not iconify it";
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xw;
    e.xclient.message_type = XInternAtom(probe_, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // from a pager or taskbar
    XSendEvent(probe_, DefaultRootWindow(probe_), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &e);
    XFlush(probe_);
    ASSERT_TRUE(PumpUntil([&] { return viewable() && !IsIconic(hwnd) && GetFocus() == hwnd; }, 30000))
        << "iconic " << IsIconic(hwnd) << ", focus " << GetFocus();
    Rec().messages.clear();
    RECT r{};
    GetWindowRect(hwnd, &r);
    Click(r.left + 50 + 100 * round, r.top + 50);  // apart: the second is no double click
    ASSERT_TRUE(PumpUntil([] { return Rec().Count(WM_LBUTTONUP) == 1; }, 30000));
    EXPECT_EQ(Rec().Count(WM_LBUTTONDOWN), 1);
  }
}

// Without a window manager, a window dragged where it answers HTCAPTION follows the pointer; it
// hears nothing of the drag.
TEST_F(X11, DraggingACaptionMovesTheWindowWithoutAWindowManager) {
  HWND w = Shown(100, 100, 200, 100);
  Rec().hitTest = HTCAPTION;
  XTestFakeMotionEvent(probe_, -1, 150, 110, CurrentTime);
  XTestFakeButtonEvent(probe_, 1, True, CurrentTime);
  for (int step = 1; step <= 4; ++step)
    XTestFakeMotionEvent(probe_, -1, 150 + 30 * step, 110 + 15 * step, CurrentTime);
  XTestFakeButtonEvent(probe_, 1, False, CurrentTime);
  XFlush(probe_);
  RECT r{};
  EXPECT_TRUE(PumpUntil([&] {
    GetWindowRect(w, &r);
    return r.left == 220 && r.top == 160;
  })) << r.left
      << "," << r.top;
  const Window x = platform::display::NativeWindowOf(w);
  EXPECT_TRUE(PumpUntil([&] {
    XWindowAttributes a;
    return XGetWindowAttributes(probe_, x, &a) && a.x == 220 && a.y == 160;
  }));
  EXPECT_EQ(Rec().Count(WM_LBUTTONDOWN) + Rec().Count(WM_LBUTTONUP), 0);
}

// Under a window manager a plain click on a caption moves nothing: the manager is handed a move only
// once the pointer drags, so it never takes up one whose button is already up. A drag it moves.
TEST_F(X11, APlainClickOnACaptionMovesNothingAndADragIsTheManagersMoveUnderAWindowManager) {
  if (!display_test::WindowManager::Installed()) GTEST_SKIP() << "openbox is not installed";
  ASSERT_NO_FATAL_FAILURE(StartWindowManager());
  HWND w = Shown(300, 300, 200, 100);
  Rec().hitTest = HTCAPTION;
  const Window x = platform::display::NativeWindowOf(w);
  ASSERT_NO_FATAL_FAILURE(AwaitManager());
  const auto before = Origin(x);
  // Each button goes up once its press is handled, as a user's does; the pointer goes on without it.
  // Three clicks in a row: a move handed over at the press would leave the manager holding the
  // pointer, and the next click would go to it instead of the window.
  for (int click = 1; click <= 3; ++click) {
    SCOPED_TRACE(click);
    Rec().messages.clear();
    XTestFakeMotionEvent(probe_, -1, before.first + 50, before.second + 10, CurrentTime);
    XTestFakeButtonEvent(probe_, 1, True, CurrentTime);
    XFlush(probe_);
    ASSERT_TRUE(PumpUntil(
        [] {
          const MSG* m = Rec().Last(WM_SETCURSOR);
          return m && HIWORD(m->lParam) == WM_LBUTTONDOWN;
        },
        30000))
        << "the press did not reach the window";
    XTestFakeButtonEvent(probe_, 1, False, CurrentTime);
    for (int step = 1; step <= 4; ++step)
      XTestFakeMotionEvent(probe_, -1, before.first + 50 + 40 * step, before.second + 10 + 30 * step,
                           CurrentTime);
    XFlush(probe_);
    ASSERT_NO_FATAL_FAILURE(AwaitManager());
    EXPECT_EQ(Origin(x), before) << "the window followed the pointer after the click";
  }
  // A drag is the manager's move, from the point pressed; once it is over the window hears the
  // pointer again.
  const POINT press{before.first + 50, before.second + 10};
  XTestFakeMotionEvent(probe_, -1, press.x, press.y, CurrentTime);
  XTestFakeButtonEvent(probe_, 1, True, CurrentTime);
  int step = 0;
  ASSERT_TRUE(PumpUntil(
      [&] {
        step = std::min(step + 5, 200);
        XTestFakeMotionEvent(probe_, -1, press.x + step, press.y + step, CurrentTime);
        XFlush(probe_);
        return Origin(x) != before;
      },
      30000))
      << "the manager did not take the move up";
  XTestFakeMotionEvent(probe_, -1, press.x + 240, press.y + 240, CurrentTime);
  XTestFakeButtonEvent(probe_, 1, False, CurrentTime);
  XFlush(probe_);
  const std::pair<int, int> moved{before.first + 240, before.second + 240};
  ASSERT_TRUE(PumpUntil([&] { return Origin(x) == moved; }, 30000))
      << Origin(x).first << "," << Origin(x).second;
  // The manager lets the pointer go once it has the release: what it serves after, it serves after that.
  ASSERT_NO_FATAL_FAILURE(AwaitManager());
  Rec().messages.clear();
  XTestFakeMotionEvent(probe_, -1, moved.first + 100, moved.second + 50, CurrentTime);
  XFlush(probe_);
  EXPECT_TRUE(PumpUntil([] { return Rec().Count(WM_MOUSEMOVE) > 0; }, 30000))
      << "the pointer is the window's again";
}

TEST_F(X11, LayeredWindowsHaveAlphaAndLetClicksThroughTransparentPixels) {
  HWND below = Shown(300, 300, 100, 100);
  PumpUntil([] { return !Rec().paintRects.empty(); });
  // Owned by the window below, as an overlay lies on its room: a click that activates the room
  // leaves the overlay above it.
  HWND overlay = MakeWindow(300, 300, 100, 100, WS_EX_LAYERED, below);
  windows_.push_back(overlay);
  // Content: the left half opaque, the right half fully transparent.
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 100, -100, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP content = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) static_cast<uint32_t*>(bits)[y * 100 + x] = x < 50 ? 0xFF00FF00 : 0;
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, content);
  POINT origin{0, 0};
  SIZE size{100, 100};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(UpdateLayeredWindow(overlay, nullptr, nullptr, &size, mem, &origin, 0, &blend, ULW_ALPHA));
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(content);
  ShowWindow(overlay, SW_SHOWNOACTIVATE);
  const Window xw = platform::display::NativeWindowOf(overlay);
  ASSERT_TRUE(PumpUntil([&] {
    XWindowAttributes a;
    return XGetWindowAttributes(probe_, xw, &a) && a.map_state == IsViewable;
  }));
  XVisualInfo argb;
  if (XMatchVisualInfo(probe_, DefaultScreen(probe_), 32, TrueColor, &argb)) {
    XWindowAttributes a;
    XGetWindowAttributes(probe_, xw, &a);
    EXPECT_EQ(a.depth, 32) << "layered windows use the visual with alpha";
  }
  EXPECT_TRUE(PumpUntil([&] { return ServerPixel(overlay, 10, 10) == 0x00FF00; }));

  Rec().messages.clear();
  Click(380, 350);  // over the transparent half: the window below takes it
  Click(310, 350);  // over the opaque half: the overlay takes it
  ASSERT_TRUE(PumpUntil([] { return Rec().Count(WM_LBUTTONUP) == 2; }));
  std::vector<HWND> targets;
  for (const MSG& m : Rec().messages)
    if (m.message == WM_LBUTTONDOWN) targets.push_back(m.hwnd);
  EXPECT_EQ(targets, (std::vector<HWND>{below, overlay}));
}

// Hands `pixel(x, y)` as the whole content of a 100 x 100 layered window.
template <class Pixel>
bool UpdateLayered(HWND overlay, Pixel pixel) {
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 100, -100, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP content = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) static_cast<uint32_t*>(bits)[y * 100 + x] = pixel(x, y);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, content);
  POINT origin{0, 0};
  SIZE size{100, 100};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const BOOL ok = UpdateLayeredWindow(overlay, nullptr, nullptr, &size, mem, &origin, 0, &blend, ULW_ALPHA);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(content);
  return ok;
}

TEST_F(X11, LayeredUpdatesReachTheServerTheShapeFollowsTheAlphaAndExposesPutPixelsBack) {
  HWND below = Shown(500, 300, 100, 100);
  HWND overlay = MakeWindow(500, 300, 100, 100, WS_EX_LAYERED, below);  // stays above when it activates
  windows_.push_back(overlay);
  ASSERT_TRUE(UpdateLayered(overlay, [](int x, int) { return x < 50 ? 0xFF00FF00u : 0u; }));
  ShowWindow(overlay, SW_SHOWNOACTIVATE);
  ASSERT_TRUE(PumpUntil([&] { return ServerPixel(overlay, 10, 10) == 0x00FF00; }));

  // The opaque half moves right: the picture and where clicks land follow it.
  ASSERT_TRUE(UpdateLayered(overlay, [](int x, int) { return x < 50 ? 0u : 0xFFFF0000u; }));
  EXPECT_TRUE(PumpUntil([&] { return ServerPixel(overlay, 80, 10) == 0xFF0000; }));
  Rec().messages.clear();
  Click(510, 350);
  Click(580, 350);
  ASSERT_TRUE(PumpUntil([] { return Rec().Count(WM_LBUTTONUP) == 2; }));
  std::vector<HWND> targets;
  for (const MSG& m : Rec().messages)
    if (m.message == WM_LBUTTONDOWN) targets.push_back(m.hwnd);
  EXPECT_EQ(targets, (std::vector<HWND>{below, overlay}));

  // New colours under the same alpha, then covered and uncovered: the server shows the new ones.
  ASSERT_TRUE(UpdateLayered(overlay, [](int x, int) { return x < 50 ? 0u : 0xFF0000FFu; }));
  EXPECT_TRUE(PumpUntil([&] { return ServerPixel(overlay, 80, 10) == 0x0000FF; }));
  HWND cover = Shown(500, 300, 100, 100);
  DestroyWindow(cover);
  windows_.erase(std::find(windows_.begin(), windows_.end(), cover));
  EXPECT_TRUE(PumpUntil([&] { return ServerPixel(overlay, 80, 10) == 0x0000FF; }));
}

TEST_F(X11, ClipboardTextGoesBothWays) {
  ASSERT_TRUE(platform::display::SetClipboardText(u"剪贴板文字"));
  // Another client reads it while our loop answers.
  const Atom clipboard = XInternAtom(probe_, "CLIPBOARD", False),
             utf8 = XInternAtom(probe_, "UTF8_STRING", False);
  const Atom property = XInternAtom(probe_, "PROBE", False);
  Window requestor = XCreateSimpleWindow(probe_, DefaultRootWindow(probe_), 0, 0, 1, 1, 0, 0, 0);
  XConvertSelection(probe_, clipboard, utf8, property, requestor, CurrentTime);
  XFlush(probe_);
  XEvent e;
  bool answered = false;
  ASSERT_TRUE(PumpUntil([&] {
    return answered || (answered = XCheckTypedWindowEvent(probe_, requestor, SelectionNotify, &e));
  }));
  ASSERT_NE(e.xselection.property, static_cast<Atom>(None));
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  XGetWindowProperty(probe_, requestor, property, 0, 1024, True, AnyPropertyType, &type, &format, &n, &after,
                     &data);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), n),
            std::string(reinterpret_cast<const char*>(u8"剪贴板文字")));
  XFree(data);

  // The other client takes the clipboard; we read its text.
  std::atomic<bool> serving{true};
  std::thread owner([&] {
    Display* dpy = XOpenDisplay(nullptr);
    Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(dpy, clipboard, w, CurrentTime);
    XSync(dpy, False);
    while (serving) {
      XEvent req;
      if (!XCheckTypedWindowEvent(dpy, w, SelectionRequest, &req)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      const std::string text = "from another client";
      XChangeProperty(dpy, req.xselectionrequest.requestor, req.xselectionrequest.property, utf8, 8,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = req.xselectionrequest.requestor;
      reply.xselection.selection = req.xselectionrequest.selection;
      reply.xselection.target = req.xselectionrequest.target;
      reply.xselection.property = req.xselectionrequest.property;
      XSendEvent(dpy, req.xselectionrequest.requestor, False, NoEventMask, &reply);
      XFlush(dpy);
    }
    XCloseDisplay(dpy);
  });
  // Our side reads the other client's text once it learns it lost the clipboard.
  EXPECT_TRUE(PumpUntil([] {
    return platform::display::GetClipboardText() == std::u16string(u"from another client");
  })) << "the clipboard still read as our own text";
  serving = false;
  owner.join();
  XDestroyWindow(probe_, requestor);
}

}  // namespace
