// The race window and its pop-ups in this process, on Game's own skin and image pack, without a
// screen: clicks and hovers go through the window's messages; a local window stands in for the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "common/CommonLog.h"
#include "common/DrawHelpers.h"
#include "common/SkinContext.h"
#include "common/SkinStartup.h"
#include "game/app/GameContext.h"
#include "game/app/HostLink.h"
#include "game/app/PembaUserInfo.h"
#include "game/race/CarGameGuaJiManager.h"
#include "game/tests/game_window_setup.h"
#include "game/tests/race_fixture.h"
#include "game/ui/CarGameGuaJiResultWnd.h"
#include "game/ui/CarGameGuaJiSettingWnd.h"
#include "game/ui/CarGameRuleWnd.h"
#include "game/ui/GameWnd.h"
#include "platform/display/display.h"
#include "platform/gfx/gdi.h"
#include "platform/skin/skl_test_api.h"
#include "platform/win/clock.h"
#include "platform/win/win32.h"

namespace {

namespace st = skl::testing;

// The body of each WM_COPYDATA the host window received, in order of arrival. SetUp empties it
// before the game window is created, so index 0 is the first packet of that window.
std::vector<std::vector<uint8_t>> g_toHost;

// Stands in for the host program. The payload is copied at once because the sender's buffer is
// only good while the message is handled; TRUE tells the sender that the data was taken.
LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA) {
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const auto* bytes = static_cast<const uint8_t*>(cds->lpData);
    g_toHost.emplace_back(bytes, bytes + cds->cbData);
    return TRUE;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A cell without text may come back as null, which a std::u16string cannot be built from, so it is
// turned into an empty string.
std::u16string Cell(const CSKLVQListCtrlCom* list, int row, int column) {
  const WCHAR* text = list->GetItemText(row, column);
  return text ? text : u"";
}

// Handles what is already queued and returns when the queue is empty; it does not wait for new
// messages.
void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// Gives each test a fresh game window, host window, user data and hang-up manager, while the skin
// and the image pack are loaded once for the suite. The members are constructed before SetUp
// creates the window, and TearDown destroys the window before they go. The temporary folder is
// declared before the manager and so outlives it.
class RaceWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Nobody can answer a box here: boxes are logged and take their first button.
    platform::display::StartHeadless();
    // A failed load is not reported here: SetUp checks both handles, so each test fails with a
    // message that says what is absent.
    skin_ = SKLGetSKLFacade()->OpenSkinW(u"skin\\GameSkin.skl", u"skin\\GameSkin.skn", 0, 0, 0);
    // The image pack is looked for in the folder this variable names, or in the current folder
    // when it is not set.
    const char* dir = getenv("ORVANTA_PROGRAM_DIR");
    pack_ = LoadLibraryW(platform::Utf8ToUtf16(std::string(dir ? dir : ".") + "/packzeta.dll").c_str());
  }
  // The host window, the image pack and the settings folder have to be in place before
  // CreateGameWnd, because creating the window already sends packets to the host. Linking the host
  // later would lose the first requests that the greeting test counts.
  void SetUp() override {
    ASSERT_NE(skin_, nullptr) << "the build lays out the skin";
    ASSERT_NE(pack_, nullptr) << "the build draws packzeta.dll";
    UseGameSkin(skin_);
    host_ = MakeHostWindow(u"RaceWindowTestHost", HostProc);
    GameContext& g = GetGameContext();
    g.hostWindow = host_;
    g.imagePack = pack_;
    GetHostLink()->ResetForTesting();
    GetHostLink()->SetAppHostWindow(host_);
    // Settings are read from the temporary folder, so the tests do not depend on what a real
    // program folder holds.
    CCarGameGuaJiManager::SetProgramFolderForTesting(folder_.wide);
    g_toHost.clear();
    game_ = CreateGameWnd();
    ASSERT_NE(game_, nullptr);
    hwnd_ = game_->m_hWnd;
  }
  void TearDown() override {
    // The window is looked up again instead of using game_, which is null when SetUp stopped
    // early. Messages left by its destruction are handled while the host window still exists.
    if (GetGameWnd()) GetGameWnd()->DestroyWindow();
    Pump();
    DestroyWindow(host_);
    GetHostLink()->ResetForTesting();
    CCarGameGuaJiManager::SetProgramFolderForTesting(u"");
  }
  // Packets from the given index on, in hex. Tests note g_toHost.size() before an action and pass
  // it here, so earlier traffic stays out of the comparison.
  std::vector<std::string> SentSince(size_t from) const {
    std::vector<std::string> out;
    for (size_t i = from; i < g_toHost.size(); ++i) out.push_back(Hex(g_toHost[i]));
    return out;
  }
  // The race area painted in the current window state into a fresh 32-bit picture.
  std::vector<uint32_t> PaintRaceArea() {
    // Painting also lets the window lay out its cars, so some tests call this for the positions it
    // leaves in m_carRects and ignore the picture. Row 0 of the result is the bottom line of the
    // picture, as CreateDib32 stores rows bottom-up.
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP dib = CreateDib32(dc, 320, 240, &bits);
    HGDIOBJ old = SelectObject(dc, dib);
    const RECT target{0, 0, 320, 240};
    game_->PaintRaceArea(dc, target);
    // The pixels belong to the bitmap, so they are copied out before it is deleted.
    std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits),
                                 static_cast<const uint32_t*>(bits) + 320 * 240);
    // A bitmap still selected into a device context cannot be deleted, so the old one goes back in
    // first.
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
    return pixels;
  }

  static inline CSKLRes* skin_ = nullptr;
  static inline HMODULE pack_ = nullptr;
  TempFolder folder_;
  CWinApp app_;
  CPembaUserInfo user_;
  CPembaUserInfo_Extern userExtern_;
  CCarGameGuaJiManager manager_;
  HWND host_ = nullptr;
  CGameWnd* game_ = nullptr;
  HWND hwnd_ = nullptr;
};

// Five packets leave during window creation and the greeting is the last of them. Just its first
// six bytes (12 hex digits) are compared; the rest is left open.
TEST_F(RaceWindow, GreetsTheHostAfterItsRequests) {
  const auto sent = SentSince(0);
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0], "242d00000000000000000000000000000000");
  EXPECT_EQ(sent[1], "2463000000000000000000000000a5000000");
  EXPECT_EQ(sent[4].substr(0, 12), "000100000000");
}

TEST_F(RaceWindow, TabsAskForEachListOncePerRace) {
  // Both comparisons below count from this mark, so the second list repeats the packet of the
  // first. That also shows that state 104 and the return to tab 0 send nothing themselves.
  const size_t from = g_toHost.size();
  ASSERT_TRUE(st::ClickTabItem(hwnd_, u"TabCtrl_CarGame", 1));
  ASSERT_TRUE(st::ClickTabItem(hwnd_, u"TabCtrl_CarGame", 0));
  ASSERT_TRUE(st::ClickTabItem(hwnd_, u"TabCtrl_CarGame", 1));
  EXPECT_EQ(SentSince(from), (std::vector<std::string>{"2434000000000000000000000000a500000003"}));
  // The result of a race makes the lists stale, so pages opened after it ask again.
  game_->Race().OnGameState(State(104));
  ASSERT_TRUE(st::ClickTabItem(hwnd_, u"TabCtrl_CarGame", 0));
  ASSERT_TRUE(st::ClickTabItem(hwnd_, u"TabCtrl_CarGame", 2));
  ASSERT_TRUE(st::ClickTabItem(hwnd_, u"TabCtrl_Champion", 1));
  EXPECT_EQ(SentSince(from), (std::vector<std::string>{"2434000000000000000000000000a500000003",
                                                       "2434000000000000000000000000a500000006",
                                                       "2434000000000000000000000000a500000005"}));
}

// The kind in the packet picks the list: 3 fills today's car gods and 6 today's champions. The two
// kinds show different things from the same entry: for car gods the amount stays hidden, for
// champions the count appears in the third column, padded to four places.
TEST_F(RaceWindow, AnswersFillTheirLists) {
  user_.SetUserId(20002);
  hostpkt::RankListPacket answer{
      3, 3, {{20001, 1250, 0, "赛车手1"}, {20002, 900, 0, ""}, {20003, 100, 0, "c"}}};
  game_->Race().OnRankList(answer);
  auto* list =
      static_cast<CSKLVQListCtrlCom*>(st::Find(hwnd_, u"VQListCtrl_CarGod_Today", SKL_TYPE_LISTCTRL));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetItemCount(), 3);
  EXPECT_EQ(Cell(list, 0, 0), u"  1");
  EXPECT_EQ(Cell(list, 0, 1), u"赛车手1");
  EXPECT_EQ(Cell(list, 1, 1), u"20002");  // no name: the user id
  EXPECT_EQ(Cell(list, 0, 2), u"");       // car-god lists show no amounts
  answer.kind = 6;
  // The packet's second field still says 3 while one entry is left; the list follows the entries
  // and gets one row.
  answer.entries = {{20001, 0, 3, "a"}};
  game_->Race().OnRankList(answer);
  auto* champions =
      static_cast<CSKLVQListCtrlCom*>(st::Find(hwnd_, u"VQListCtrl_Champion_Today", SKL_TYPE_LISTCTRL));
  ASSERT_NE(champions, nullptr);
  ASSERT_EQ(champions->GetItemCount(), 1);
  EXPECT_EQ(Cell(champions, 0, 2), u"   3次");
  // A later answer replaces the rows.
  answer.entries.clear();
  game_->Race().OnRankList(answer);
  EXPECT_EQ(champions->GetItemCount(), 0);
}

// The columns set up at binding keep their headers through fills of either mode; the rank column
// is centred and narrows for counts.
TEST_F(RaceWindow, RankListsKeepTheirHeadersAndCentreTheRank) {
  struct Case {
    const char16_t* list;
    uint8_t kind;
    int rankWidth;
  };
  // One list of each mode. Kind 2 keeps the rank column at 100, kind 4 narrows it to 30, and both
  // keep the three headers they were bound with, even where the third column holds counts.
  for (const Case& c : {Case{u"VQListCtrl_CarGod_Week", 2, 100}, Case{u"VQListCtrl_Champion_Total", 4, 30}}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.list));
    auto* list = static_cast<CSKLVQListCtrlCom*>(st::Find(hwnd_, c.list, SKL_TYPE_LISTCTRL));
    ASSERT_NE(list, nullptr);
    game_->Race().OnRankList(hostpkt::RankListPacket{c.kind, 1, {{20001, 100, 2, "a"}}});
    ASSERT_EQ(list->GetColumnCount(), 3);
    const std::u16string headers[] = {u"名次", u"用户", u"Pemba币"};
    const int widths[] = {c.rankWidth, 175, 100};
    const int formats[] = {SKL_COLUMN_CENTER, SKL_COLUMN_LEFT, SKL_COLUMN_LEFT};
    for (int column = 0; column < 3; ++column) {
      EXPECT_EQ(std::u16string(list->GetColumnText(column)), headers[column]);
      EXPECT_EQ(list->GetColumnWidth(column), widths[column]);
      EXPECT_EQ(list->GetColumnFormat(column), formats[column]);
    }
  }
  // A list that lost its columns gets them back as the mode has them: no third column for amounts.
  auto* week = static_cast<CSKLVQListCtrlCom*>(st::Find(hwnd_, u"VQListCtrl_CarGod_Week", SKL_TYPE_LISTCTRL));
  week->DeleteAllColumns();
  // An answer without entries is enough to rebuild the columns.
  game_->Race().OnRankList(hostpkt::RankListPacket{2, 0, {}});
  ASSERT_EQ(week->GetColumnCount(), 2);
  EXPECT_EQ(week->GetColumnFormat(0), SKL_COLUMN_CENTER);
  auto* total =
      static_cast<CSKLVQListCtrlCom*>(st::Find(hwnd_, u"VQListCtrl_Champion_Total", SKL_TYPE_LISTCTRL));
  total->DeleteAllColumns();
  game_->Race().OnRankList(hostpkt::RankListPacket{4, 0, {}});
  ASSERT_EQ(total->GetColumnCount(), 3);
  // A rebuilt count list names its third column for counts, unlike the header that a list keeps
  // from binding.
  EXPECT_EQ(std::u16string(total->GetColumnText(2)), u"次数");
}

// Relative luminance of a 0xAARRGGBB pixel, as contrast ratios are defined.
double Luminance(uint32_t p) {
  // Turns one 0 to 255 channel into linear light: a straight line for very dark values, a power
  // curve above. Since the weights below add up to 1, black gives 0 and white gives 1. The alpha
  // byte is ignored.
  auto channel = [](uint32_t v) {
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel((p >> 16) & 0xFF) + 0.7152 * channel((p >> 8) & 0xFF) + 0.0722 * channel(p & 0xFF);
}

// Every tab label, selected or not, stands out from the header behind it by 4.5:1 or more.
TEST_F(RaceWindow, TabLabelsAreReadable) {
  RECT client;
  GetClientRect(hwnd_, &client);
  const int w = client.right, h = client.bottom;
  // Page 1 holds the car-god tabs and page 2 the champion tabs, so both inner tab controls get
  // painted once along with the outer one.
  for (int page : {1, 2}) {
    ASSERT_TRUE(st::ClickTabItem(hwnd_, u"TabCtrl_CarGame", page));
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP dib = CreateDib32(dc, w, h, &bits);
    HGDIOBJ old = SelectObject(dc, dib);
    // The background form is painted first and the foreground form over it, as the labels have to
    // be measured against the header that lies behind them.
    for (const char16_t* layer : {u"UIForm_BG", u"UIForm_FG"}) {
      auto* form = st::Find(hwnd_, layer, SKL_TYPE_FORM);
      ASSERT_NE(form, nullptr);
      const RECT r = form->GetRect();
      ASSERT_TRUE(form->DrawCurrentLayerEx(dc, &r, nullptr));
    }
    // The picture's rows run bottom-up.
    const auto* rows = static_cast<const uint32_t*>(bits);
    // Turns window coordinates, with y counted from the top, into the bottom-up rows: y 0 is the
    // last row, h - 1.
    auto at = [&](int x, int y) { return rows[(h - 1 - y) * w + x]; };
    for (const char16_t* caption :
         {u"TabCtrl_CarGame", page == 1 ? u"TabCtrl_CarGod" : u"TabCtrl_Champion"}) {
      auto* tab = static_cast<CSKLTabCtrlCom*>(st::Find(hwnd_, caption, SKL_TYPE_TAB));
      ASSERT_NE(tab, nullptr);
      for (int item = 0; item < tab->GetItemCount(); ++item) {
        SCOPED_TRACE(platform::Utf16ToUtf8(caption) + " item " + std::to_string(item));
        const RECT r = tab->GetItemRect(item);
        // An empty rectangle would have no pixels to scan, so it fails here with a clearer cause
        // than a low ratio.
        ASSERT_GT(r.right, r.left);
        // The header colour at the item's corner; the text's strongest pixel above the marker.
        const double back = Luminance(at(r.left + 1, r.top + 1));
        // The text starts out equal to the background, so an item without visible text ends with a
        // ratio of 1 and fails.
        double text = back;
        for (int y = r.top + 2; y < r.bottom - 4; ++y)
          for (int x = r.left + 2; x < r.right - 2; ++x) {
            const double l = Luminance(at(x, y));
            if (std::abs(l - back) > std::abs(text - back)) text = l;
          }
        // The lighter of the two goes on top, so light text on dark and dark text on light are
        // both measured. White on black gives 1.05 / 0.05 = 21; over black, text needs a luminance
        // of 0.175 to reach 4.5.
        const double ratio = (std::max(text, back) + 0.05) / (std::min(text, back) + 0.05);
        EXPECT_GE(ratio, 4.5);
      }
    }
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
  }
}

// The contrast of a button's text with its face, in the window's forms as painted: the face at its
// left edge, the text's strongest pixel inside it.
double ButtonContrast(HWND window, const char16_t* caption) {
  // The window is painted into a bitmap as in the tab test. A form that is absent is skipped,
  // since this also serves the settings window.
  RECT client;
  GetClientRect(window, &client);
  const int w = client.right, h = client.bottom;
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP dib = CreateDib32(dc, w, h, &bits);
  HGDIOBJ old = SelectObject(dc, dib);
  for (const char16_t* layer : {u"UIForm_BG", u"UIForm_FG"}) {
    if (auto* form = st::Find(window, layer, SKL_TYPE_FORM)) {
      const RECT r = form->GetRect();
      form->DrawCurrentLayerEx(dc, &r, nullptr);
    }
  }
  const auto* rows = static_cast<const uint32_t*>(bits);  // bottom-up
  auto at = [&](int x, int y) { return rows[(h - 1 - y) * w + x]; };
  // Stays 0 when the window has no such button, which fails a minimum contrast check.
  double ratio = 0;
  if (CSkinObjResBaseCom* button = st::Find(window, caption, SKL_TYPE_BUTTON)) {
    const RECT r = button->GetRect();
    // The face is sampled 4 px in from the left edge at half height, while the text scan starts 6
    // px in, so the sample stays out of the scanned part.
    const double back = Luminance(at(r.left + 4, (r.top + r.bottom) / 2));
    double text = back;
    for (int y = r.top + 4; y < r.bottom - 4; ++y)
      for (int x = r.left + 6; x < r.right - 6; ++x) {
        const double l = Luminance(at(x, y));
        if (std::abs(l - back) > std::abs(text - back)) text = l;
      }
    ratio = (std::max(text, back) + 0.05) / (std::min(text, back) + 0.05);
  }
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);
  return ratio;
}

// While hang-up bets for the user the race window's hang-up button says so, and the settings
// window's stop button reads as well as its start button.
TEST_F(RaceWindow, HangUpRunningShowsOnTheRaceWindowAndItsStopButtonReads) {
  auto* button = dynamic_cast<CSKLButtonCom*>(st::Find(hwnd_, u"Button_HangUp", SKL_TYPE_BUTTON));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(std::u16string(button->GetText()), u"挂机");
  ShowGuaJiSettingWnd(game_);
  CCarGameGuaJiSettingWnd* settings = GetGuaJiSettingWnd();
  ASSERT_TRUE(settings && settings->m_hWnd);
  // A mode and a stake are set before hang-up is started, and SetRunning's return value tells
  // whether the change was accepted.
  manager_.SetMode(3);
  manager_.SetStake(1.0f);
  ASSERT_TRUE(manager_.SetRunning(true));
  // The caption has changed by the time SetRunning returns; no message is pumped in between.
  EXPECT_EQ(std::u16string(button->GetText()), u"挂机中");
  EXPECT_GE(ButtonContrast(hwnd_, u"Button_HangUp"), 4.5);
  // Start and stop share one button, so the same control is looked up and its text tells which of
  // the two it offers.
  auto* start = dynamic_cast<CSKLButtonCom*>(st::Find(settings->m_hWnd, u"Btn_StartHangup", SKL_TYPE_BUTTON));
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(std::u16string(start->GetText()), u"停止挂机");
  EXPECT_GE(ButtonContrast(settings->m_hWnd, u"Btn_StartHangup"), 4.5);
  ASSERT_TRUE(manager_.SetRunning(false));
  EXPECT_EQ(std::u16string(button->GetText()), u"挂机");
  EXPECT_GE(ButtonContrast(hwnd_, u"Button_HangUp"), 4.5);
  settings->DestroyWindow();
}

// The maintenance notice over the window stands in its middle.
TEST_F(RaceWindow, TheWaitNoticeIsCentred) {
  game_->Race().OnGameState(State(1000));
  auto* overlay = st::Find(hwnd_, u"UIForm_Wait", SKL_TYPE_FORM);
  ASSERT_NE(overlay, nullptr);
  ASSERT_TRUE(overlay->IsVisible());
  const RECT r = overlay->GetRect();
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP dib = CreateDib32(dc, w, h, &bits);
  HGDIOBJ old = SelectObject(dc, dib);
  const RECT target{0, 0, w, h};
  ASSERT_TRUE(overlay->DrawCurrentLayerEx(dc, &target, nullptr));
  const auto* px = static_cast<const uint32_t*>(bits);
  // The pixel at (5, 5) stands for the overlay's plain background; whatever differs from it counts
  // as part of the notice.
  const uint32_t back = px[5 * w + 5];
  // Starting with left beyond the right edge and right at -1 makes an overlay with nothing on it
  // fail the check below. For w = 320, a notice from 100 to 219 has its middle at 159.5, inside
  // the 4 px allowed around 160. Just the horizontal middle is measured, so the row order does not
  // matter.
  int left = w, right = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (px[y * w + x] != back) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);
  ASSERT_GE(right, left) << "the notice draws something";
  EXPECT_NEAR((left + right) / 2.0, w / 2.0, 4.0);
}

// Start-up reads user 0's settings; the user named later may have dismissed the explanation.
TEST_F(RaceWindow, TheExplanationFollowsTheNamedUsersSetting) {
  auto* label = st::Find(hwnd_, u"Static18", SKL_TYPE_STATIC);
  ASSERT_NE(label, nullptr);
  std::filesystem::create_directories(folder_.path + "/users/10001");
  {
    // The inner block closes the stream, so the text is on disk before any settings are read.
    std::ofstream ini(folder_.path + "/users/10001/CarGame.ini");
    ini << "[Setting]\nExpain=1\n";
  }
  // No user is named yet, so this reads user 0, who has no file in the temporary folder. The
  // explanation therefore appears, and naming user 10001 later has to hide it again.
  manager_.LoadSettings();
  game_->ShowExplainOnce();
  ASSERT_TRUE(label->IsVisible());  // user 0 never dismissed it
  // A user who never dismissed it keeps it.
  game_->Race().OnUserInfo(hostpkt::UserInfoPacket{0, 10002});
  EXPECT_TRUE(label->IsVisible());
  game_->Race().OnUserInfo(hostpkt::UserInfoPacket{0, 10001});
  EXPECT_FALSE(label->IsVisible());
}

TEST_F(RaceWindow, DigitsAndStakes) {
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP dib = CreateDib32(dc, 100, 40, &bits);
  HGDIOBJ old = SelectObject(dc, dib);
  // DrawDigits returns the size it covered, so the widths show which characters were drawn. In the
  // result text the second point and the x take no room.
  const SIZE plain = game_->DrawDigits(dc, "35", 0, 0, false);
  const SIZE result = game_->DrawDigits(dc, "12.5.0x", 0, 0, true);
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);
  // One picture of each set gives the width for the whole set, so the sums below hold as long as
  // the digits of a set are equally wide.
  const SIZE digit = GetBitmapSize(game_->GetPngBitmap(117));
  const SIZE big = GetBitmapSize(game_->GetPngBitmap(181));
  const SIZE point = GetBitmapSize(game_->GetPngBitmap(191));
  EXPECT_EQ(plain.cx, 2 * digit.cx);
  EXPECT_EQ(plain.cy, digit.cy);
  EXPECT_EQ(result.cx, 4 * big.cx + point.cx);  // 1, 2, the first point, 5, 0
  const std::pair<float, const char*> stakes[] = {
      {5.0f, "5"}, {0.1f, "0.1"}, {12.5f, "12.5"}, {3.0001f, "3"}};
  // 3.0001 comes out as 3: the small surplus that converted stakes carry does not reach the
  // screen.
  for (auto [coins, text] : stakes) EXPECT_EQ(CGameWnd::FormatStake(coins), text);
  // With points allowed the first one is kept and later ones are dropped; without them just the
  // digits stay.
  EXPECT_EQ(CGameWnd::FilterDigits("1a.2.3", true), "1.23");
  EXPECT_EQ(CGameWnd::FilterDigits("1a.2.3", false), "123");
}

// An empty name falls back to the user id. 19 letters stay whole, while 25 are cut to 20 and get
// an ellipsis.
TEST_F(RaceWindow, WinnerNames) {
  EXPECT_EQ(CGameWnd::WinnerName({7, 0, 0, ""}), "7");
  EXPECT_EQ(CGameWnd::WinnerName({7, 0, 0, std::string(19, 'a')}), std::string(19, 'a'));
  EXPECT_EQ(CGameWnd::WinnerName({7, 0, 0, std::string(25, 'a')}), std::string(20, 'a') + "…");
  // Nineteen bytes and a double-byte character across the cut: the character goes whole.
  EXPECT_EQ(CGameWnd::WinnerName({7, 0, 0, std::string(19, 'a') + "赛车"}), std::string(19, 'a') + "…");
}

TEST_F(RaceWindow, RoundEndMarksTheUsersRow) {
  std::vector<RankEntry> winners;
  // The user stands at index 2. Rows alternate between pictures 201 and 202, and that row shows
  // 203 in place of its usual 201.
  for (uint32_t i = 0; i < 11; ++i) winners.push_back({i == 2 ? 10001u : 500 + i, 100, 0, "x"});
  const int expected[] = {201, 202, 203, 202, 201, 202, 201, 202, 201, 202};
  for (size_t row = 0; row < 10; ++row)
    EXPECT_EQ(CGameWnd::WinnerRowPicture(row, winners, 10001), expected[row]);
  // Before the host names the user nobody's row stands out, not even a winner with id 0.
  winners[0].userId = 0;
  EXPECT_EQ(CGameWnd::WinnerRowPicture(0, winners, 0), 201);
  // Eleven winners paint without trouble (ten rows are shown).
  user_.SetUserId(10001);
  CRaceModel& race = game_->Race();
  race.OnRaceTrack(SpreadTrack());
  // The full path is used here: the entries go in as a rank answer with names long enough to be
  // cut, and the state is then set directly, without running a race.
  hostpkt::RankListPacket answer{0, 11, {}};
  for (const RankEntry& w : winners) answer.entries.push_back({w.userId, w.amount, 0, std::string(25, 'n')});
  race.OnRankList(answer);
  race.SetWindowState(GAMEWND_STATE_ROUND_END);
  PaintRaceArea();
  EXPECT_EQ(race.WindowState(), GAMEWND_STATE_ROUND_END);
}

// The box (inclusive) of a picture's pixels that hold something more than a faint shadow; left -1
// when it holds none.
RECT DrawnBox(HBITMAP bitmap) {
  const SIZE size = GetBitmapSize(bitmap);
  std::vector<uint32_t> px(static_cast<size_t>(size.cx) * size.cy);
  BITMAPINFO info{};
  // The negative height asks for rows from the top down, so y in the loop below is the distance
  // from the picture's upper edge.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  HDC dc = CreateCompatibleDC(nullptr);
  GetDIBits(dc, bitmap, 0, size.cy, px.data(), &info, DIB_RGB_COLORS);
  DeleteDC(dc);
  RECT box{-1, -1, -1, -1};
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x)
      if ((px[y * size.cx + x] >> 24) > 0x20) {
        // Rows are visited from the top, so the first hit fixes the top and the latest one the
        // bottom, while left and right have to be compared for each hit.
        if (box.left < 0 || x < box.left) box.left = x;
        if (box.top < 0) box.top = y;
        box.right = std::max<LONG>(box.right, x);
        box.bottom = y;
      }
  return box;
}

// Sprites are drawn 17 to 19 px above their lanes; what they show lies inside the lane, the first
// car's too (nothing above the race area).
TEST_F(RaceWindow, EveryCarRunsInsideItsLane) {
  CRaceModel& race = game_->Race();
  race.OnGameState(State(102));
  race.OnRaceTrack(SpreadTrack());
  race.OnGameState(State(103));
  ASSERT_EQ(race.WindowState(), GAMEWND_STATE_RACE_READY);
  // The car rectangles are filled in by painting, so this has to come before they are read.
  PaintRaceArea();
  for (int car = 0; car < 6; ++car) {
    SCOPED_TRACE("car " + std::to_string(car));
    ASSERT_EQ(race.m_carRects.count(car), 1u);
    // Lanes are 38 px apart and 36 px high: car 2 has rows 76 to 111. A sprite placed at -17 in
    // the first lane must therefore show nothing in its first 17 rows.
    const int top = race.m_carRects[car].top, laneTop = 38 * car, laneBottom = laneTop + 36;
    // Picture 146 + car belongs to one car, while 158 and 159 are checked in every lane. DrawnBox
    // gives an inclusive bottom, so it has to stay strictly below laneBottom.
    for (int id : {146 + car, 158, 159}) {
      const RECT drawn = DrawnBox(game_->GetPngBitmap(id));
      ASSERT_GE(drawn.top, 0);
      EXPECT_GE(top + drawn.top, laneTop) << "picture " << id;
      EXPECT_LT(top + drawn.bottom, laneBottom) << "picture " << id;
    }
  }
}

// Lane labels and cars both start at the area's left edge: at the start line each car stands clear
// of its lane's number, the bet car's gold label too.
TEST_F(RaceWindow, TheCarsLeaveTheLaneNumbersInSightAtTheStart) {
  CRaceModel& race = game_->Race();
  race.OnGameState(State(102));
  race.OnRaceTrack(SpreadTrack());
  race.OnGameState(State(103));
  ASSERT_EQ(race.WindowState(), GAMEWND_STATE_RACE_READY);
  PaintRaceArea();
  for (int car = 0; car < 6; ++car) {
    SCOPED_TRACE("car " + std::to_string(car));
    ASSERT_EQ(race.m_carRects.count(car), 1u);
    const RECT sprite = DrawnBox(game_->GetPngBitmap(146 + car));
    ASSERT_GE(sprite.left, 0);
    // Each lane has two label pictures, six numbers apart, and both have to stay clear of the car.
    for (int label : {160 + car, 166 + car}) {
      const RECT number = DrawnBox(game_->GetPngBitmap(label));
      ASSERT_GE(number.right, 0) << "label " << label;
      // A label starts at the area's left edge, x 0, so its box needs no shift; the sprite's box
      // is moved by the car's own position.
      EXPECT_GT(race.m_carRects[car].left + sprite.left, number.right) << "label " << label;
    }
  }
}

// The round-end board lies over the podium in the drawing order; nothing of the podium (cars,
// tags, the own result) shows through the winners' rows.
TEST_F(RaceWindow, TheWinnersBoardCoversThePodium) {
  CRaceModel& race = game_->Race();
  hostpkt::RankListPacket answer{
      0, 3, {{10001, 1250, 0, "赛车手"}, {20002, 900, 0, ""}, {20003, 100, 0, "c"}}};
  race.OnRankList(answer);
  user_.SetUserId(10001);
  // Sets all the podium's inputs on each call and the window state last, so the result does not
  // depend on which of two paints in one comparison runs first. Place 0 stands for no win and
  // takes the winnings to 0.
  auto paint = [&](int state, std::array<int, 3> places, uint8_t place) {
    race.m_places = places;
    race.m_nPlace = place;
    race.m_fWinnings = place ? 12.5f : 0.0f;
    race.m_fStake = 1.0f;
    race.m_nBetCar = 0;
    race.SetWindowState(state);
    return PaintRaceArea();
  };
  // The board's part of the picture, 280 by 220 pixels. It leaves 10 rows out at the top and at
  // the bottom, so it covers the same part whichever way the rows run.
  auto board = [](const std::vector<uint32_t>& px) {
    std::vector<uint32_t> out;
    for (int y = 10; y < 230; ++y)
      for (int x = 20; x < 300; ++x) out.push_back(px[y * 320 + x]);
    return out;
  };
  // The two podiums differ where the board lies ...
  ASSERT_NE(board(paint(GAMEWND_STATE_RACE_DONE, {3, 1, 5}, 1)),
            board(paint(GAMEWND_STATE_RACE_DONE, {2, 6, 4}, 0)));
  // ... and the boards over them do not.
  EXPECT_EQ(board(paint(GAMEWND_STATE_ROUND_END, {3, 1, 5}, 1)),
            board(paint(GAMEWND_STATE_ROUND_END, {2, 6, 4}, 0)));
}

TEST_F(RaceWindow, RacingIsMostlyTrack) {
  CRaceModel& race = game_->Race();
  race.OnGameState(State(102));
  race.OnRaceTrack(SpreadTrack());
  race.OnGameState(State(103));
  ASSERT_EQ(race.WindowState(), GAMEWND_STATE_RACE_READY);
  PaintRaceArea();  // lays the track out
  // The state is set directly, so the start delay does not have to run and the cars stay where the
  // first painting put them.
  race.SetWindowState(GAMEWND_STATE_RACING);
  const auto pixels = PaintRaceArea();
  ASSERT_EQ(race.WindowState(), GAMEWND_STATE_RACING);
  // A sample of bare track near the right edge, away from the cars at the start. Rows count from
  // the bottom, so row 230 is 9 px below the top.
  const uint32_t tile = pixels[230 * 320 + 300];
  // A pixel counts as track when red, green and blue each lie within 12 of the sample; alpha is
  // not compared. More than half of the 76800 pixels have to pass.
  const auto near = [&](uint32_t p) {
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((tile >> shift) & 0xFF)) > 12)
        return false;
    return true;
  };
  EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), near), static_cast<long>(pixels.size() / 2));
}

TEST_F(RaceWindow, RulePopUpFollowsTheHover) {
  // Each pair is an anchor and the place expected for it. Up to x 225 the pop-up goes 5 px to the
  // right and 5 px down; beyond that it goes 225 px to the left, so 226 gives 1 and 400 gives 175.
  const POINT places[][2] = {
      {{200, 40}, {205, 45}}, {{400, 40}, {175, 45}}, {{225, 0}, {230, 5}}, {{226, 0}, {1, 5}}};
  for (auto& p : places) {
    const POINT at = CCarGameRuleWnd::PlaceFor(p[0]);
    EXPECT_EQ(at.x, p[1].x);
    EXPECT_EQ(at.y, p[1].y);
  }
  ASSERT_TRUE(st::Hover(hwnd_, u"Btn_Rule"));
  CCarGameRuleWnd* rule = GetCarGameRuleWnd();
  ASSERT_NE(rule, nullptr);
  EXPECT_TRUE(rule->IsWindowVisible());
  WCHAR title[32] = {};
  GetWindowTextW(rule->m_hWnd, title, 32);
  EXPECT_EQ(std::u16string(title), u"游戏规则");
  EXPECT_TRUE(GetWindowLongPtrW(rule->m_hWnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  // Hovering another button takes the pointer off the rule button, which hides the pop-up but
  // keeps its window.
  ASSERT_TRUE(st::Hover(hwnd_, u"Button_More"));
  EXPECT_FALSE(rule->IsWindowVisible());
}

TEST_F(RaceWindow, RulePopUpKeepsTheFocusAndHidesOnItsOwn) {
  platform::ScopedClockHoldForTesting hold;  // the pop-up's check runs on stepped time only
  SetFocus(hwnd_);
  ASSERT_TRUE(st::Hover(hwnd_, u"Btn_Rule"));
  CCarGameRuleWnd* rule = GetCarGameRuleWnd();
  ASSERT_NE(rule, nullptr);
  // Showing the pop-up must leave the keyboard focus with the race window.
  EXPECT_EQ(GetFocus(), hwnd_);
  // The pointer goes away without a leave notice; the pop-up's own check hides it.
  platform::SetCursorPosition(POINT{5000, 5000});
  Pump();
  EXPECT_TRUE(rule->IsWindowVisible());  // not before its check
  // Allows up to three steps of 100 ms for the pop-up's check and stops as soon as it has hidden.
  for (int step = 0; step < 3 && rule->IsWindowVisible(); ++step) {
    platform::AdvanceClockForTesting(100);
    Pump();
  }
  EXPECT_FALSE(rule->IsWindowVisible());
}

TEST_F(RaceWindow, SettingsStartHangUpAndBetAtOnce) {
  userExtern_.SetRaceCoupons(30);
  CRaceModel& race = game_->Race();
  // Betting has to be open for hang-up to bet in the same moment it is started.
  race.OnGameState(State(102));
  ASSERT_TRUE(st::Click(hwnd_, u"Button_HangUp"));
  CCarGameGuaJiSettingWnd* settings = GetGuaJiSettingWnd();
  ASSERT_NE(settings, nullptr);
  const HWND h = settings->m_hWnd;
  settings->m_pStake->SetText2(u"2.5");
  // One coupon covers a tenth of a coin, so a stake of 2.5 uses 25 of the 30 available.
  settings->UpdateCouponCount();
  EXPECT_EQ(std::u16string(settings->m_pCount->GetText()), u"25");
  ASSERT_TRUE(st::Click(h, u"RadioBox_HangUp_1"));  // the specified car, item "1"
  const size_t from = g_toHost.size();
  ASSERT_TRUE(st::Click(h, u"Btn_StartHangup"));
  ASSERT_TRUE(manager_.IsRunning());
  EXPECT_FLOAT_EQ(manager_.GetStake(), 2.5001f);
  EXPECT_EQ(manager_.GetMode(), 5u);
  const auto sent = SentSince(from);
  // One click sends two packets, and the bet is the first of them.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], "2443" + std::string(32, '0') + "000000fa0000000300");
  // A refusal while running stops hang-up with one box (headless: answered at once).
  race.OnBetResult(0, 8);
  EXPECT_FALSE(manager_.IsRunning());
}

TEST(HangUpWindows, TextsAsTyped) {
  const std::pair<const char16_t*, const char16_t*> stakes[] = {
      {u"12.34", u"12.3"}, {u"1a.5.6", u"1.5"}, {u"75", u"50"}, {u"0.05", u"0.0"}, {u"7", u"7"}, {u"", u""}};
  // A stake keeps its digits, the first point and one decimal, cut and not rounded: 12.34 becomes
  // 12.3 and 0.05 becomes 0.0. Amounts above 50 become 50, and an empty text stays empty.
  for (auto [typed, kept] : stakes) EXPECT_EQ(CCarGameGuaJiSettingWnd::SanitizeStakeText(typed), kept);
  // Just the digits 1 to 6, the car numbers, are kept, and the order ends at six of them.
  EXPECT_EQ(CCarGameGuaJiSettingWnd::SanitizeOrderText(u"1289"), u"12");
  EXPECT_EQ(CCarGameGuaJiSettingWnd::SanitizeOrderText(u"123456123"), u"123456");
  // The count is the smaller of what the stake needs and what the user has: 2.5 needs 25, so 10
  // owned gives 10 and 30 gives 25. With coupons switched off or no stake typed it is 0.
  EXPECT_EQ(CCarGameGuaJiSettingWnd::CouponsFor(u"2.5", true, 10), 10u);
  EXPECT_EQ(CCarGameGuaJiSettingWnd::CouponsFor(u"2.5", true, 30), 25u);
  EXPECT_EQ(CCarGameGuaJiSettingWnd::CouponsFor(u"2.5", false, 30), 0u);
  EXPECT_EQ(CCarGameGuaJiSettingWnd::CouponsFor(u"", true, 30), 0u);
  // Radio buttons and modes are numbered differently: the first button is mode 5, the next four
  // are modes 1 to 4, and the sixth is mode 6.
  const uint32_t modes[] = {5, 1, 2, 3, 4, 6};
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(CCarGameGuaJiSettingWnd::ModeOfRadio(n), modes[n - 1]);
  const std::pair<float, const char16_t*> winnings[] = {
      {12.0f, u"12 Pemba币"}, {12.5f, u"12.5 Pemba币"}, {999.0f, u"999 Pemba币"}, {1000.0f, u"1000 "}};
  // Whole amounts lose their decimals, and from 1000 on the currency name is left off while the
  // space stays.
  for (auto [coins, text] : winnings) EXPECT_EQ(CCarGameGuaJiResultWnd::CarWinningsText(coins), text);
}

}  // namespace
