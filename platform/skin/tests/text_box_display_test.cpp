// The skin's text boxes driven as a user drives them: keys, clicks, double clicks, right clicks
// and pointer moves sent to a real X server (XTEST) reach the one-line edit and the multi-line rich
// edit through the display. Run under xvfb-run (ctest -L display).
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/display.h"
#include "platform/gfx/icons.h"
#include "platform/skin/skl_edit.h"
#include "platform/skin/skl_edit_menu.h"
#include "platform/skin/skl_menu.h"
#include "platform/skin/skl_richedit.h"
#include "platform/skin/skl_test_api.h"
#include "platform/win/wstr.h"
#include "skin_fixture.h"
// After gtest, as it includes Xlib.
#include "platform/display/tests/screen_probe.h"
#include "testing/child_process.h"
#include "testing/pump_until.h"
#include "testing/root_property.h"
#include "testing/window_manager.h"

// clang-format off
// After gtest: Xlib defines None, Bool and Status as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

namespace {

namespace st = skl::testing;

constexpr POINT kAt{100, 80};  // where the window stands on the screen

// A hidden window of the test's own: the marker sent after each input reaches it as WM_CLOSE (the
// display posts that for WM_DELETE_WINDOW), behind the input the server delivered before it.
int g_markersHandled = 0;

LRESULT MarkerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE) {
    ++g_markersHandled;
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A picture of a part of the screen into $ORVANTA_SCREENSHOT_DIR, when set.
void Screenshot(const std::string& name, int x, int y, int width, int height) {
  const char* dir = getenv("ORVANTA_SCREENSHOT_DIR");
  if (!dir || !*dir) return;
  display_test::FirstLine("ffmpeg -loglevel error -y -f x11grab -video_size " + std::to_string(width) + "x" +
                          std::to_string(height) + " -i \"$DISPLAY+" + std::to_string(x) + "," +
                          std::to_string(y) + "\" -frames:v 1 '" + dir + "/" + name + ".png' && echo ok");
}

class TextBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
    ASSERT_EQ(platform::display::Start(), platform::display::Mode::kX11);
    probe_ = XOpenDisplay(nullptr);
    ASSERT_NE(probe_, nullptr);
    if (Managed()) {
      if (!display_test::WindowManager::Installed()) GTEST_SKIP() << "openbox is not installed";
      ASSERT_TRUE(manager_.Start(probe_)) << "openbox did not take the screen";
    }
    window_ = std::make_unique<skin_test::FormWindow>(u"Skyloom_TextBoxes");
    ASSERT_NE(window_->form(), nullptr);
    SetWindowPos(hwnd(), nullptr, kAt.x, kAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(hwnd(), SW_SHOW);
    const Window xw = platform::display::NativeWindowOf(hwnd());
    ASSERT_TRUE(PumpUntil([&] {
      XWindowAttributes a;
      return XGetWindowAttributes(probe_, xw, &a) && a.map_state == IsViewable;
    }));
    line_ = window_->Get<CSKLSimpleEditCom>(SKL_TYPE_SIMPLEEDIT, u"SimpleEdit_Line");
    password_ = window_->Get<CSKLSimpleEditCom>(SKL_TYPE_SIMPLEEDIT, u"SimpleEdit_Password");
    readOnly_ = window_->Get<CSKLSimpleEditCom>(SKL_TYPE_SIMPLEEDIT, u"SimpleEdit_ReadOnly");
    lines_ = window_->Get<CSKLRichEditCom>(SKL_TYPE_RICHEDIT, u"RichEdit_Lines");
    ASSERT_TRUE(line_ && password_ && readOnly_ && lines_);
    lines_->SetEditStyle(ES_MULTILINE | ES_WANTRETURN);
    WNDCLASSW wc{};
    wc.lpfnWndProc = &MarkerProc;
    wc.lpszClassName = u"TextBoxesMarker";
    RegisterClassW(&wc);
    marker_ =
        CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    markerX_ = platform::display::NativeWindowOf(marker_);
    ASSERT_NE(markerX_, 0u);
    g_markersHandled = markersSent_ = 0;
  }
  void TearDown() override {
    if (CSKLPopupMenuCom* menu = CSKLPopupMenuCom::OpenMenu()) menu->Close();
    if (marker_) DestroyWindow(marker_);
    xclip_.reset();
    window_.reset();
    platform::display::Stop();
    if (probe_) XCloseDisplay(probe_);
  }

  virtual bool Managed() const { return false; }
  HWND hwnd() const { return window_->hwnd(); }

  static bool PumpUntil(const std::function<bool()>& done, int ms = 60000) {
    return test_child::PumpUntil(done, std::chrono::milliseconds(ms));
  }
  // Waits until what was sent to the server came back and was handled: a marker sent after it
  // arrives behind it, and is handled after it.
  void Settle() {
    XSync(probe_, False);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = markerX_;
    e.xclient.message_type = XInternAtom(probe_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(probe_, "WM_DELETE_WINDOW", False));
    XSendEvent(probe_, markerX_, False, NoEventMask, &e);
    XFlush(probe_);
    const int sent = ++markersSent_;
    ASSERT_TRUE(PumpUntil([sent] { return g_markersHandled >= sent; })) << "the marker never came back";
  }

  // Puts `text` on the clipboard from another program (xclip, where installed), once it owns it.
  void OfferOnTheClipboard(const std::u16string& text) {
    if (system("command -v xclip > /dev/null") != 0) {
      platform::display::SetClipboardText(text);
      return;
    }
    // xclip serves the clipboard while it runs (in the foreground, as the test's child).
    xclip_.reset();
    xclip_ = std::make_unique<test_child::ChildProcess>(std::vector<std::string>{
        "/bin/sh", "-c",
        "printf '%s' '" + platform::Utf16ToUtf8(text) + "' | exec xclip -quiet -selection clipboard"});
    ASSERT_TRUE(xclip_->Started());
    ASSERT_TRUE(PumpUntil([&] { return platform::display::GetClipboardText() == text; }))
        << "xclip never offered the text";
  }

  // Client point of an object, `dx` and `dy` from its top-left (its centre when negative).
  POINT PointIn(const CSkinObjResBaseCom* o, int dx = -1, int dy = -1) const {
    const RECT r = o->GetRect();
    return POINT{dx < 0 ? (r.left + r.right) / 2 : r.left + dx, dy < 0 ? (r.top + r.bottom) / 2 : r.top + dy};
  }
  void MoveTo(POINT client) {
    XTestFakeMotionEvent(probe_, -1, kAt.x + client.x, kAt.y + client.y, CurrentTime);
    Settle();
  }
  void Press(unsigned button, POINT client, int times = 1) {
    XTestFakeMotionEvent(probe_, -1, kAt.x + client.x, kAt.y + client.y, CurrentTime);
    for (int i = 0; i < times; ++i) {
      XTestFakeButtonEvent(probe_, button, True, CurrentTime);
      XTestFakeButtonEvent(probe_, button, False, CurrentTime);
    }
    Settle();
  }
  void Key(KeySym key, std::initializer_list<KeySym> held = {}) {
    for (KeySym m : held) XTestFakeKeyEvent(probe_, XKeysymToKeycode(probe_, m), True, CurrentTime);
    XTestFakeKeyEvent(probe_, XKeysymToKeycode(probe_, key), True, CurrentTime);
    XTestFakeKeyEvent(probe_, XKeysymToKeycode(probe_, key), False, CurrentTime);
    for (KeySym m : held) XTestFakeKeyEvent(probe_, XKeysymToKeycode(probe_, m), False, CurrentTime);
    Settle();
  }
  // Clicks the item of the open menu on the screen; false when it is not shown.
  bool ChooseFromMenu(UINT id) {
    CSKLPopupMenuCom* menu = CSKLPopupMenuCom::OpenMenu();
    RECT r{};
    if (!menu || !menu->GetItemScreenRect(id, &r)) return false;
    XTestFakeMotionEvent(probe_, -1, (r.left + r.right) / 2, (r.top + r.bottom) / 2, CurrentTime);
    XTestFakeButtonEvent(probe_, 1, True, CurrentTime);
    XTestFakeButtonEvent(probe_, 1, False, CurrentTime);
    Settle();
    return PumpUntil([&] { return !menu->IsOpen(); });
  }
  // Esc closes the open menu, and the keys are the box's again.
  void ExpectEscClosesTheMenuAndTheBoxTypesAgain() {
    Press(1, PointIn(line_));
    Key(XK_a);
    Press(3, PointIn(line_));
    ASSERT_TRUE(
        PumpUntil([] { return CSKLPopupMenuCom::OpenMenu() && CSKLPopupMenuCom::OpenMenu()->IsOpen(); }));
    CSKLPopupMenuCom* menu = CSKLPopupMenuCom::OpenMenu();
    Key(XK_Escape);
    EXPECT_TRUE(PumpUntil([&] { return !menu->IsOpen(); }));
    // A window manager hands the focus back in its own time; keys typed before go nowhere.
    const Window form = platform::display::NativeWindowOf(hwnd());
    ASSERT_TRUE(PumpUntil([&] {
      Window focus = 0;
      int revert = 0;
      XGetInputFocus(probe_, &focus, &revert);
      return focus == form;
    })) << "the focus never came back to the form";
    Key(XK_b);
    EXPECT_TRUE(PumpUntil([&] { return std::u16string(line_->GetText()) == u"ab"; }))
        << platform::Utf16ToUtf8(line_->GetText());
  }
  // The enabled items of the open menu, in its order: "U" undo, "T" cut, "C" copy, "P" paste,
  // "D" delete, "A" select all.
  static std::string EnabledItems() {
    CSKLPopupMenuCom* menu = CSKLPopupMenuCom::OpenMenu();
    if (!menu) return "(no menu)";
    std::string out;
    for (const auto& item : menu->items())
      if (item.id != 0 && item.enabled) out += static_cast<char>(item.text[item.text.size() - 2]);
    return out;
  }
  static std::pair<int, int> Sel(const CSKLSimpleEditCom* e) {
    int a = 0, b = 0;
    e->GetSel(&a, &b);
    return {a, b};
  }
  static std::pair<int, int> Sel(const CSKLRichEditCom* e) {
    int a = 0, b = 0;
    e->GetSel(&a, &b);
    return {a, b};
  }

  // A menu opened low on the screen, where a window manager leaves less than the screen (a panel at
  // its bottom), lies within what is left.
  void ExpectAMenuOpenedAtTheBottomLiesInTheWorkArea() {
    Display* probe = probe_;
    const HWND hwnd = this->hwnd();
    CSkinObjResBaseCom* box = lines_;
    const bool managed = Managed();
    const int width = DisplayWidth(probe, DefaultScreen(probe)),
              height = DisplayHeight(probe, DefaultScreen(probe));
    const Atom workArea = XInternAtom(probe, "_NET_WORKAREA", False);
    RECT area{0, 0, width, height};
    // A panel of 40 px along the bottom: without a manager the desktop says so on the root; with
    // one, a dock reserves it and the manager works the area out.
    Window panel = 0;
    if (!managed) {
      const long value[4] = {0, 0, width, height - 40};
      XChangeProperty(probe, DefaultRootWindow(probe), workArea, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(value), 4);
    } else {
      panel = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, height - 40, width, 40, 0, 0, 0x404040);
      const Atom dock = XInternAtom(probe, "_NET_WM_WINDOW_TYPE_DOCK", False);
      XChangeProperty(probe, panel, XInternAtom(probe, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
      const long strut[12] = {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, width - 1};
      XChangeProperty(probe, panel, XInternAtom(probe, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
      XMapWindow(probe, panel);
    }
    XSync(probe, False);
    area.bottom = height - 40;
    RECT known{};
    ASSERT_TRUE(PumpUntil([&] {
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &known, 0);
      return known.bottom == area.bottom;
    })) << "the work area's bottom is "
        << known.bottom;
    area = known;
    // The window's bottom on the work area's bottom.
    RECT window{};
    GetWindowRect(hwnd, &window);
    SetWindowPos(hwnd, nullptr, window.left, area.bottom - (window.bottom - window.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    const Window xw = platform::display::NativeWindowOf(hwnd);
    int x = 0, y = 0;
    Window child;
    ASSERT_TRUE(PumpUntil([&] {
      XTranslateCoordinates(probe, xw, DefaultRootWindow(probe), 0, 0, &x, &y, &child);
      return y + (window.bottom - window.top) <= area.bottom &&
             y > area.bottom - 2 * (window.bottom - window.top);
    })) << "the window did not go down";
    const RECT r = box->GetRect();
    XTestFakeMotionEvent(probe, -1, x + (r.left + r.right) / 2, y + r.bottom - 6, CurrentTime);
    XTestFakeButtonEvent(probe, 3, True, CurrentTime);
    XTestFakeButtonEvent(probe, 3, False, CurrentTime);
    XSync(probe, False);
    ASSERT_TRUE(
        PumpUntil([] { return CSKLPopupMenuCom::OpenMenu() && CSKLPopupMenuCom::OpenMenu()->IsOpen(); }));
    CSKLPopupMenuCom* menu = CSKLPopupMenuCom::OpenMenu();
    const Window xm = platform::display::NativeWindowOf(menu->GetMenuWindow());
    XWindowAttributes a{};
    int mx = 0, my = 0;
    EXPECT_TRUE(PumpUntil([&] {
      XTranslateCoordinates(probe, xm, DefaultRootWindow(probe), 0, 0, &mx, &my, &child);
      return XGetWindowAttributes(probe, xm, &a) && a.map_state == IsViewable;
    }));
    EXPECT_GE(my, area.top);
    EXPECT_LE(my + a.height, area.bottom) << "the menu's bottom on the screen";
    EXPECT_GE(mx, area.left);
    EXPECT_LE(mx + a.width, area.right);
    Screenshot(managed ? "menu-at-bottom-openbox" : "menu-at-bottom", 0, 0,
               DisplayWidth(probe, DefaultScreen(probe)), DisplayHeight(probe, DefaultScreen(probe)));
    menu->Close();
    if (!managed) XDeleteProperty(probe, DefaultRootWindow(probe), workArea);
    if (panel) XDestroyWindow(probe, panel);
    XSync(probe, False);
  }

  Display* probe_ = nullptr;
  display_test::WindowManager manager_;
  std::unique_ptr<skin_test::FormWindow> window_;
  HWND marker_ = nullptr;
  unsigned long markerX_ = 0;
  int markersSent_ = 0;
  std::unique_ptr<test_child::ChildProcess> xclip_;
  CSKLSimpleEditCom* line_ = nullptr;
  CSKLSimpleEditCom* password_ = nullptr;
  CSKLSimpleEditCom* readOnly_ = nullptr;
  CSKLRichEditCom* lines_ = nullptr;
};

TEST_F(TextBoxes, CtrlMovesAndDeletesByWordsInBothBoxes) {
  struct Step {
    KeySym key;
    std::initializer_list<KeySym> held;
    std::u16string text;
    std::pair<int, int> sel;
  };
  const std::u16string start = u"hello big world";
  const Step steps[] = {
      {XK_Left, {XK_Control_L}, start, {10, 10}},              // to the start of "world"
      {XK_Left, {XK_Control_L}, start, {6, 6}},                // of "big"
      {XK_Right, {XK_Control_L, XK_Shift_L}, start, {6, 10}},  // selects "big "
      {XK_Left, {XK_Control_L}, start, {6, 6}},                // from the caret, not the selection
      {XK_Left, {XK_Control_L}, start, {0, 0}},
      {XK_Delete, {XK_Control_L}, u"big world", {0, 0}},  // "hello " goes
      {XK_End, {}, u"big world", {9, 9}},
      {XK_BackSpace, {XK_Control_L}, u"big ", {4, 4}},  // "world" goes
      {XK_BackSpace, {XK_Control_L}, u"", {0, 0}},
  };
  // The one-line edit, then the rich edit with the same text.
  for (int box = 0; box < 2; ++box) {
    SCOPED_TRACE(box == 0 ? "edit" : "rich edit");
    CSkinObjResBaseCom* o = box == 0 ? static_cast<CSkinObjResBaseCom*>(line_) : lines_;
    Press(1, PointIn(o));
    if (box == 0) {
      line_->SetText2(start.c_str());
    } else {
      lines_->SetTokenText(start.c_str());
    }
    for (const Step& s : steps) {
      Key(s.key, s.held);
      const auto text = box == 0 ? std::u16string(line_->GetText()) : lines_->GetTokenText();
      EXPECT_EQ(text, s.text) << "after key " << s.key;
      EXPECT_EQ(box == 0 ? Sel(line_) : Sel(lines_), s.sel) << "after key " << s.key;
    }
  }
}

TEST_F(TextBoxes, ArrowsStepOverWholeClustersAndAPasswordHidesItsWords) {
  Press(1, PointIn(line_));
  const std::u16string flag = u"\U0001F1E8\U0001F1F3";  // two regional indicators, one flag
  line_->SetText2((u"a" + flag + u"e\u0301").c_str());
  Key(XK_Home);
  Key(XK_Right);
  Key(XK_Right);
  EXPECT_EQ(Sel(line_), std::make_pair(5, 5)) << "past the flag's four units at once";
  Key(XK_Right);
  EXPECT_EQ(Sel(line_), std::make_pair(7, 7)) << "the accent goes with its letter";
  Key(XK_BackSpace);
  EXPECT_EQ(std::u16string(line_->GetText()), u"a" + flag);

  Press(1, PointIn(password_));
  password_->SetText2(u"two words");
  Key(XK_Left, {XK_Control_L});
  EXPECT_EQ(Sel(password_), std::make_pair(0, 0));
  Key(XK_Delete, {XK_Control_L});
  EXPECT_EQ(std::u16string(password_->GetText()), u"");
}

TEST_F(TextBoxes, UpDownAndPagesMoveByLinesKeepingTheColumn) {
  lines_->SetTokenText(u"abcdef\nabcdef\nabcdef\nabcdef\nabcdef\nabcdef\nabcdef\nabcdef\nabcdef\nabcdef");
  Press(1, PointIn(lines_));
  Key(XK_Home);
  Key(XK_Right);
  Key(XK_Right);
  EXPECT_EQ(Sel(lines_), std::make_pair(2, 2));
  Key(XK_Up);
  EXPECT_EQ(Sel(lines_), std::make_pair(2, 2)) << "up on the first line stays";
  Key(XK_Down);
  EXPECT_EQ(Sel(lines_), std::make_pair(9, 9)) << "the same column of the second line";
  Key(XK_Down, {XK_Shift_L});
  EXPECT_EQ(Sel(lines_), std::make_pair(9, 16));
  Key(XK_Next);
  const int paged = Sel(lines_).second;
  EXPECT_GT(paged, 16 + 7 * 2) << "a page is several lines";
  EXPECT_EQ(paged % 7, 2) << "and keeps the column";
  for (int i = 0; i < 5; ++i) Key(XK_Next);
  EXPECT_EQ(Sel(lines_), std::make_pair(65, 65)) << "the last line, where it stays";
  Key(XK_Down);
  EXPECT_EQ(Sel(lines_), std::make_pair(65, 65));
  Key(XK_Prior);
  EXPECT_LT(Sel(lines_).second, 65 - 7 * 2);
  for (int i = 0; i < 5; ++i) Key(XK_Prior);
  EXPECT_EQ(Sel(lines_), std::make_pair(2, 2));
}

// PRIMARY as another program reads it.
std::string ReadPrimary() {
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen("xclip -o -selection primary 2>/dev/null", "r"),
                                                &pclose);
  std::string out;
  char buf[256];
  size_t n;
  while (pipe && (n = fread(buf, 1, sizeof buf, pipe.get())) > 0) out.append(buf, n);
  return out;
}

TEST_F(TextBoxes, ADoubleClickSelectsTheWordUnderThePointerAndOffersIt) {
  const std::u16string word(16, u'm');
  const std::u16string text = u"ab " + word + u" cd";
  line_->SetText2(text.c_str());
  lines_->SetTokenText(text.c_str());
  const bool xclip = system("command -v xclip > /dev/null") == 0;
  for (CSkinObjResBaseCom* box :
       {static_cast<CSkinObjResBaseCom*>(line_), static_cast<CSkinObjResBaseCom*>(lines_)}) {
    Press(1, PointIn(box, 80, 10), 2);
    EXPECT_EQ(box == line_ ? Sel(line_) : Sel(lines_), std::make_pair(3, 19));
    if (!xclip) continue;  // said below
    // xclip asks this window, which answers while the loop turns.
    std::string primary;
    std::atomic<bool> read{false};
    std::thread reader([&] {
      primary = ReadPrimary();
      read = true;
    });
    PumpUntil([&] { return read.load(); });
    reader.join();
    EXPECT_EQ(primary, platform::Utf16ToUtf8(word));
  }
  if (!xclip)
    GTEST_SKIP()
        << "xclip is not installed (scripts/install-deps.sh installs it): the selection was checked, "
           "not PRIMARY as another program reads it";
}

TEST_F(TextBoxes, TheIBeamShowsOverTextBoxesOnly) {
  const HCURSOR ibeam = LoadCursorW(nullptr, IDC_IBEAM);
  MoveTo(PointIn(line_));
  EXPECT_TRUE(PumpUntil([&] { return GetCursor() == ibeam; }));
  MoveTo(PointIn(st::Find(hwnd(), u"Button_Plain")));
  EXPECT_TRUE(PumpUntil([&] { return GetCursor() && GetCursor() != ibeam; }));
  MoveTo(PointIn(lines_));
  EXPECT_TRUE(PumpUntil([&] { return GetCursor() == ibeam; }));
  MoveTo(PointIn(readOnly_));
  EXPECT_TRUE(PumpUntil([&] { return GetCursor() == ibeam; }));
}

TEST_F(TextBoxes, TheRightClickMenuEnablesItsItemsAsTheDesktopDoes) {
  platform::display::SetClipboardText(u"clip");
  line_->SetText2(u"hello world");
  password_->SetText2(u"secret");
  readOnly_->SetText2(u"fixed");
  struct Case {
    const char* what;
    CSKLSimpleEditCom* box;
    int selFrom, selTo;
    std::string enabled;
  } cases[] = {
      {"caret only", line_, 11, 11, "PA"},    {"a selection", line_, 0, 5, "TCPDA"},
      {"all selected", line_, 0, -1, "TCPD"}, {"a password", password_, 0, 3, "PDA"},
      {"read-only", readOnly_, 0, 2, "CA"},
  };
  for (const Case& c : cases) {
    Press(1, PointIn(c.box));
    c.box->SetSel(c.selFrom, c.selTo);
    Press(3, PointIn(c.box));
    ASSERT_TRUE(PumpUntil([] {
      return CSKLPopupMenuCom::OpenMenu() && CSKLPopupMenuCom::OpenMenu()->IsOpen();
    })) << c.what;
    EXPECT_EQ(EnabledItems(), c.enabled) << c.what;
    CSKLPopupMenuCom::OpenMenu()->Close();
  }
  // The rich edit: nothing to undo at first, then the typing can be.
  Press(1, PointIn(lines_));
  Key(XK_x);
  Key(XK_y);
  Press(3, PointIn(lines_));
  ASSERT_TRUE(PumpUntil([] { return CSKLPopupMenuCom::OpenMenu() != nullptr; }));
  EXPECT_EQ(EnabledItems(), "UPA");
  ASSERT_TRUE(ChooseFromMenu(skl::kEditUndo));
  EXPECT_EQ(lines_->GetTokenText(), u"") << "the two characters typed one after another are one step";
}

TEST_F(TextBoxes, TheMenuCutsPastesAndUndoesAndTheKeysStillTypeAfterIt) {
  line_->SetText2(u"hello world");
  Press(1, PointIn(line_));
  line_->SetSel(0, 6);
  Press(3, PointIn(line_));
  ASSERT_TRUE(ChooseFromMenu(skl::kEditCut));
  EXPECT_EQ(std::u16string(line_->GetText()), u"world");
  EXPECT_EQ(platform::display::GetClipboardText().value_or(u""), u"hello ");
  Key(XK_End);
  Press(3, PointIn(line_));
  ASSERT_TRUE(ChooseFromMenu(skl::kEditPaste));
  EXPECT_EQ(std::u16string(line_->GetText()), u"worldhello ");
  Key(XK_z);
  EXPECT_EQ(std::u16string(line_->GetText()), u"worldhello z") << "the keyboard is the box's again";
  Key(XK_z, {XK_Control_L});
  EXPECT_EQ(std::u16string(line_->GetText()), u"worldhello ") << "one step of undo";
  Press(3, PointIn(line_));
  ASSERT_TRUE(ChooseFromMenu(skl::kEditUndo));
  EXPECT_EQ(std::u16string(line_->GetText()), u"worldhello z") << "undoing the undo puts it back";
  Press(3, PointIn(line_));
  ASSERT_TRUE(ChooseFromMenu(skl::kEditSelectAll));
  EXPECT_EQ(Sel(line_), std::make_pair(0, 12));
  Press(3, PointIn(line_));
  ASSERT_TRUE(ChooseFromMenu(skl::kEditDelete));
  EXPECT_EQ(std::u16string(line_->GetText()), u"");
}

class TextBoxesUnderAWindowManager : public TextBoxes {
 protected:
  bool Managed() const override { return true; }
};

// The boxes with ibus and its pinyin engine as the X input method, where installed: a plain box
// composes, a password box takes its keys as keyed and in order.
class TextBoxesThroughPinyin : public TextBoxes {
 protected:
  void SetUp() override {
    const char* display = getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
    if (access("/usr/bin/ibus-daemon", X_OK) != 0 || access("/usr/libexec/ibus-engine-libpinyin", X_OK) != 0)
      GTEST_SKIP() << "ibus with its pinyin engine is not installed (scripts/install-deps.sh installs them)";
    ASSERT_NO_FATAL_FAILURE(StartMethod());
    setenv("XMODIFIERS", "@im=ibus", 1);
    TextBoxes::SetUp();
  }
  void TearDown() override {
    TextBoxes::TearDown();
    unsetenv("XMODIFIERS");
    daemon_.reset();
  }
  // ibus with the pinyin engine, once its X bridge serves.
  void StartMethod() {
    std::vector<std::string> daemon{"ibus-daemon", "--xim", "--replace", "--panel=disable"};
    // No session bus here for dconf.
    if (access("/usr/libexec/ibus-memconf", X_OK) == 0)
      daemon.push_back("--config=/usr/libexec/ibus-memconf");
    daemon_ = std::make_unique<test_child::ChildProcess>(daemon);
    // The setting command's exit code says nothing: the engine is read back.
    ASSERT_TRUE(test_child::Eventually([] {
      test_child::ChildProcess({"ibus", "engine", "libpinyin"}).Wait();
      return display_test::FirstLine("ibus engine 2> /dev/null") == "libpinyin";
    })) << "ibus did not take the pinyin engine";
    // Its X bridge is up once the root names it among the input method servers and it owns its
    // selection (the name stays on the root after a server ended).
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    const Atom servers = XInternAtom(dpy, "XIM_SERVERS", False);
    const Atom ibus = XInternAtom(dpy, "@server=ibus", False);
    const bool bridged = test_child::Eventually([&] {
      for (unsigned long server : display_test::RootProperty(dpy, servers, XA_ATOM))
        if (server == ibus) return XGetSelectionOwner(dpy, ibus) != None;
      return false;
    });
    XCloseDisplay(dpy);
    ASSERT_TRUE(bridged) << "ibus did not serve X input";
  }
  void Type(const std::string& keys) {
    for (char c : keys) Key(c == ' ' ? XK_space : static_cast<KeySym>(c));
  }

  std::unique_ptr<test_child::ChildProcess> daemon_;
};

TEST_F(TextBoxesThroughPinyin, APasswordIsTypedAsKeyedWhileOtherBoxesCompose) {
  Press(1, PointIn(line_));
  Type("nihao ");
  ASSERT_TRUE(PumpUntil([&] { return std::u16string(line_->GetText()) == u"你好"; }))
      << "the plain box composes: " << platform::Utf16ToUtf8(line_->GetText());
  Press(1, PointIn(password_));
  // Keyed at once: none may wait in the method while a later one goes by.
  for (char c : std::string("nihao8")) {
    const KeyCode code = XKeysymToKeycode(probe_, static_cast<KeySym>(c));
    XTestFakeKeyEvent(probe_, code, True, CurrentTime);
    XTestFakeKeyEvent(probe_, code, False, CurrentTime);
  }
  XFlush(probe_);
  EXPECT_TRUE(PumpUntil([&] { return std::u16string(password_->GetText()) == u"nihao8"; }))
      << platform::Utf16ToUtf8(password_->GetText());
  Press(1, PointIn(line_));
  Key(XK_End);
  Type("nihao ");
  EXPECT_TRUE(PumpUntil([&] { return std::u16string(line_->GetText()) == u"你好你好"; }))
      << "the method is back for the plain box: " << platform::Utf16ToUtf8(line_->GetText());
}

TEST_F(TextBoxesThroughPinyin, ALineComposesAgainOnceTheMethodIsRestarted) {
  Press(1, PointIn(line_));
  Type("nihao ");
  ASSERT_TRUE(PumpUntil([&] { return std::u16string(line_->GetText()) == u"你好"; }))
      << platform::Utf16ToUtf8(line_->GetText());
  // The method's server ends under the running window and comes back.
  daemon_.reset();
  const Atom ibus = XInternAtom(probe_, "@server=ibus", False);
  ASSERT_TRUE(PumpUntil([&] { return XGetSelectionOwner(probe_, ibus) == None; })) << "ibus did not end";
  ASSERT_NO_FATAL_FAILURE(StartMethod());
  PumpUntil([] { return false; }, 1000);  // the window hears of the server and opens the method again
  Key(XK_End);
  Type("nihao ");
  EXPECT_TRUE(PumpUntil([&] { return std::u16string(line_->GetText()) == u"你好你好"; }))
      << "composes again: " << platform::Utf16ToUtf8(line_->GetText());
}

// WCAG's contrast ratio of two sRGB pixels.
double Contrast(unsigned long a, unsigned long b) {
  auto luminance = [](unsigned long p) {
    auto channel = [](unsigned v) {
      const double c = v / 255.0;
      return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((p >> 16) & 0xFF) + 0.7152 * channel((p >> 8) & 0xFF) +
           0.0722 * channel(p & 0xFF);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixels of a box of the window's client area, as the X server shows them.
std::vector<unsigned long> Pixels(Display* dpy, HWND hwnd, const RECT& r) {
  std::vector<unsigned long> out;
  XImage* image = XGetImage(dpy, platform::display::NativeWindowOf(hwnd), r.left, r.top, r.right - r.left,
                            r.bottom - r.top, AllPlanes, ZPixmap);
  if (!image) return out;
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) out.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
  XDestroyImage(image);
  return out;
}

// How well the text in a box stands out: the best contrast of its pixels against the box's most
// common colour (the background behind the text).
double TextContrast(const std::vector<unsigned long>& pixels) {
  std::map<unsigned long, int> counts;
  for (unsigned long p : pixels) ++counts[p];
  unsigned long background = 0;
  int most = 0;
  for (auto [p, n] : counts)
    if (n > most) most = n, background = p;
  double best = 1;
  for (auto [p, n] : counts) best = std::max(best, Contrast(p, background));
  return best;
}

TEST_F(TextBoxes, SelectedTextReadsAtFourAndAHalfToOneWhateverTheBoxsColours) {
  // Light grey text, as the room's chat and password boxes have it.
  const COLORREF grey = RGB(0xB5, 0xB5, 0xB5);
  line_->SetTextColor(grey);
  CHARFORMATW format{};
  format.cbSize = sizeof format;
  format.dwMask = CFM_COLOR;
  format.crTextColor = grey;
  lines_->SetDefaultCharFormat(format);
  const std::u16string text = u"hello world, hello";
  for (CSkinObjResBaseCom* box :
       {static_cast<CSkinObjResBaseCom*>(line_), static_cast<CSkinObjResBaseCom*>(lines_)}) {
    SCOPED_TRACE(box == line_ ? "edit" : "rich edit");
    if (box == line_)
      line_->SetText2(text.c_str());
    else
      lines_->SetTokenText(text.c_str());
    Press(1, PointIn(box));
    Key(XK_a, {XK_Control_L});
    const RECT r = box->GetRect();
    // The first characters of the first line, inside the selection's band.
    const RECT band = box == line_ ? RECT{r.left + 6, r.top + 7, r.left + 60, r.bottom - 7}
                                   : RECT{r.left + 6, r.top + 5, r.left + 60, r.top + 15};
    EXPECT_TRUE(PumpUntil([&] { return TextContrast(Pixels(probe_, hwnd(), band)) >= 4.5; }, 5000))
        << "selected text at " << TextContrast(Pixels(probe_, hwnd(), band)) << ":1";
    Screenshot(std::string("selection-") + (box == line_ ? "edit" : "richedit"), kAt.x, kAt.y, 300, 230);
  }
}

// Pixels of strong colour: an emoji drawn from a colour font, where text and caret are grey.
int ColouredPixels(const std::vector<unsigned long>& pixels) {
  int n = 0;
  for (unsigned long p : pixels) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    n += std::max({r, g, b}) - std::min({r, g, b}) > 80;
  }
  return n;
}

TEST_F(TextBoxes, AnEmojiPastedIsOneClusterDrawnInColour) {
  const std::u16string grin = u"\U0001F600";
  for (CSkinObjResBaseCom* box :
       {static_cast<CSkinObjResBaseCom*>(lines_), static_cast<CSkinObjResBaseCom*>(line_)}) {
    SCOPED_TRACE(box == line_ ? "edit" : "rich edit");
    auto text = [&] { return box == line_ ? std::u16string(line_->GetText()) : lines_->GetTokenText(); };
    auto sel = [&] { return box == line_ ? Sel(line_) : Sel(lines_); };
    if (box == line_)
      line_->SetText2(u"");
    else
      lines_->SetTokenText(u"");
    Press(1, PointIn(box));
    OfferOnTheClipboard(u"a" + grin + u"b");
    Key(XK_v, {XK_Control_L});
    ASSERT_TRUE(PumpUntil([&] { return text() == u"a" + grin + u"b"; }, 10000))
        << platform::Utf16ToUtf8(text());
    const RECT r = box->GetRect();
    EXPECT_TRUE(PumpUntil([&] { return ColouredPixels(Pixels(probe_, hwnd(), r)) > 20; }, 5000))
        << "the emoji is drawn from a colour font (fonts-noto-color-emoji)";
    Screenshot(std::string("emoji-") + (box == line_ ? "edit" : "richedit"), kAt.x, kAt.y, 300, 230);
    Key(XK_Home);
    Key(XK_Right);
    Key(XK_Right);
    EXPECT_EQ(sel(), std::make_pair(3, 3)) << "one step over the emoji's two units";
    Key(XK_Left, {XK_Shift_L});
    EXPECT_EQ(sel(), std::make_pair(1, 3)) << "selected whole";
    Key(XK_BackSpace);
    EXPECT_EQ(text(), u"ab");
  }
}

TEST_F(TextBoxes, AMenuOpenedAtTheBottomLiesInTheWorkArea) {
  ExpectAMenuOpenedAtTheBottomLiesInTheWorkArea();
}

TEST_F(TextBoxesUnderAWindowManager, AMenuOpenedAtTheBottomLiesInTheWorkArea) {
  ExpectAMenuOpenedAtTheBottomLiesInTheWorkArea();
}

// Whether one of the thread's tooltips shows.
bool ATooltipShows() {
  bool shown = false;
  platform::EnumTopLevelWindows([&](HWND h) {
    WCHAR name[64] = {};
    GetClassNameW(h, name, 64);
    shown = shown || (std::u16string(name) == u"tooltips_class32" && IsWindowVisible(h));
  });
  return shown;
}

TEST_F(TextBoxes, AClickEndsTheControlsTooltipOneStillToComeToo) {
  auto* button = dynamic_cast<CSKLControlBaseComX*>(st::Find(hwnd(), u"Button_Plain"));
  ASSERT_NE(button, nullptr);
  button->SetTooltip(u"提示");
  // Clicked as soon as the pointer came: the tooltip, due later, would lie over what the click opens.
  Press(1, PointIn(button));
  EXPECT_FALSE(PumpUntil(&ATooltipShows, 1500));
  // The pointer leaves and comes back: the tooltip comes again.
  MoveTo(PointIn(line_));
  MoveTo(PointIn(button));
  EXPECT_TRUE(PumpUntil(&ATooltipShows, 5000));
}

TEST_F(TextBoxes, EscClosesTheMenuAndTheBoxTypesAgain) {
  ExpectEscClosesTheMenuAndTheBoxTypesAgain();
}

TEST_F(TextBoxesUnderAWindowManager, EscClosesTheMenuAndTheBoxTypesAgain) {
  ExpectEscClosesTheMenuAndTheBoxTypesAgain();
}

}  // namespace
