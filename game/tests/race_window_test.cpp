// The race window and its pop-ups in this process, on Game's own skin and image pack, without a
// screen: clicks and hovers go through the window's messages; a local window stands in for the host.
#include <gtest/gtest.h>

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

std::vector<std::vector<uint8_t>> g_toHost;

LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA) {
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const auto* bytes = static_cast<const uint8_t*>(cds->lpData);
    g_toHost.emplace_back(bytes, bytes + cds->cbData);
    return TRUE;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::u16string Cell(const CSKLVQListCtrlCom* list, int row, int column) {
  const WCHAR* text = list->GetItemText(row, column);
  return text ? text : u"";
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

class RaceWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Nobody can answer a box here: boxes are logged and take their first button.
    platform::display::StartHeadless();
    skin_ = SKLGetSKLFacade()->OpenSkinW(u"skin\\GameSkin.skl", u"skin\\GameSkin.skn", 0, 0, 0);
    const char* dir = getenv("ORVANTA_PROGRAM_DIR");
    pack_ = LoadLibraryW(platform::Utf8ToUtf16(std::string(dir ? dir : ".") + "/packzeta.dll").c_str());
  }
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
    CCarGameGuaJiManager::SetProgramFolderForTesting(folder_.wide);
    g_toHost.clear();
    game_ = CreateGameWnd();
    ASSERT_NE(game_, nullptr);
    hwnd_ = game_->m_hWnd;
  }
  void TearDown() override {
    if (GetGameWnd()) GetGameWnd()->DestroyWindow();
    Pump();
    DestroyWindow(host_);
    GetHostLink()->ResetForTesting();
    CCarGameGuaJiManager::SetProgramFolderForTesting(u"");
  }
  std::vector<std::string> SentSince(size_t from) const {
    std::vector<std::string> out;
    for (size_t i = from; i < g_toHost.size(); ++i) out.push_back(Hex(g_toHost[i]));
    return out;
  }
  // The race area painted in the current window state into a fresh 32-bit picture.
  std::vector<uint32_t> PaintRaceArea() {
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP dib = CreateDib32(dc, 320, 240, &bits);
    HGDIOBJ old = SelectObject(dc, dib);
    const RECT target{0, 0, 320, 240};
    game_->PaintRaceArea(dc, target);
    std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits),
                                 static_cast<const uint32_t*>(bits) + 320 * 240);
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

TEST_F(RaceWindow, GreetsTheHostAfterItsRequests) {
  const auto sent = SentSince(0);
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0], "242d00000000000000000000000000000000");
  EXPECT_EQ(sent[1], "2463000000000000000000000000a5000000");
  EXPECT_EQ(sent[4].substr(0, 12), "000100000000");
}

TEST_F(RaceWindow, TabsAskForEachListOncePerRace) {
  const size_t from = g_toHost.size();
  ASSERT_TRUE(st::ClickTabItem(hwnd_, u"TabCtrl_CarGame", 1));
  ASSERT_TRUE(st::ClickTabItem(hwnd_, u"TabCtrl_CarGame", 0));
  ASSERT_TRUE(st::ClickTabItem(hwnd_, u"TabCtrl_CarGame", 1));
  EXPECT_EQ(SentSince(from), (std::vector<std::string>{"2434000000000000000000000000a500000003"}));
  game_->Race().OnGameState(State(104));
  ASSERT_TRUE(st::ClickTabItem(hwnd_, u"TabCtrl_CarGame", 0));
  ASSERT_TRUE(st::ClickTabItem(hwnd_, u"TabCtrl_CarGame", 2));
  ASSERT_TRUE(st::ClickTabItem(hwnd_, u"TabCtrl_Champion", 1));
  EXPECT_EQ(SentSince(from), (std::vector<std::string>{"2434000000000000000000000000a500000003",
                                                       "2434000000000000000000000000a500000006",
                                                       "2434000000000000000000000000a500000005"}));
}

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

TEST_F(RaceWindow, DigitsAndStakes) {
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP dib = CreateDib32(dc, 100, 40, &bits);
  HGDIOBJ old = SelectObject(dc, dib);
  const SIZE plain = game_->DrawDigits(dc, "35", 0, 0, false);
  const SIZE result = game_->DrawDigits(dc, "12.5.0x", 0, 0, true);
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);
  const SIZE digit = GetBitmapSize(game_->GetPngBitmap(117));
  const SIZE big = GetBitmapSize(game_->GetPngBitmap(181));
  const SIZE point = GetBitmapSize(game_->GetPngBitmap(191));
  EXPECT_EQ(plain.cx, 2 * digit.cx);
  EXPECT_EQ(plain.cy, digit.cy);
  EXPECT_EQ(result.cx, 4 * big.cx + point.cx);  // 1, 2, the first point, 5, 0
  const std::pair<float, const char*> stakes[] = {
      {5.0f, "5"}, {0.1f, "0.1"}, {12.5f, "12.5"}, {3.0001f, "3"}};
  for (auto [coins, text] : stakes) EXPECT_EQ(CGameWnd::FormatStake(coins), text);
  EXPECT_EQ(CGameWnd::FilterDigits("1a.2.3", true), "1.23");
  EXPECT_EQ(CGameWnd::FilterDigits("1a.2.3", false), "123");
}

TEST_F(RaceWindow, WinnerNames) {
  EXPECT_EQ(CGameWnd::WinnerName({7, 0, 0, ""}), "7");
  EXPECT_EQ(CGameWnd::WinnerName({7, 0, 0, std::string(19, 'a')}), std::string(19, 'a'));
  EXPECT_EQ(CGameWnd::WinnerName({7, 0, 0, std::string(25, 'a')}), std::string(20, 'a') + "…");
  // Nineteen bytes and a double-byte character across the cut: the character goes whole.
  EXPECT_EQ(CGameWnd::WinnerName({7, 0, 0, std::string(19, 'a') + "赛车"}), std::string(19, 'a') + "…");
}

TEST_F(RaceWindow, RoundEndMarksTheUsersRow) {
  std::vector<RankEntry> winners;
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
  hostpkt::RankListPacket answer{0, 11, {}};
  for (const RankEntry& w : winners) answer.entries.push_back({w.userId, w.amount, 0, std::string(25, 'n')});
  race.OnRankList(answer);
  race.SetWindowState(GAMEWND_STATE_ROUND_END);
  PaintRaceArea();
  EXPECT_EQ(race.WindowState(), GAMEWND_STATE_ROUND_END);
}

TEST_F(RaceWindow, RacingIsMostlyTrack) {
  CRaceModel& race = game_->Race();
  race.OnGameState(State(102));
  race.OnRaceTrack(SpreadTrack());
  race.OnGameState(State(103));
  ASSERT_EQ(race.WindowState(), GAMEWND_STATE_RACE_READY);
  PaintRaceArea();  // lays the track out
  race.SetWindowState(GAMEWND_STATE_RACING);
  const auto pixels = PaintRaceArea();
  ASSERT_EQ(race.WindowState(), GAMEWND_STATE_RACING);
  const uint32_t tile = pixels[230 * 320 + 300];
  const auto near = [&](uint32_t p) {
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((tile >> shift) & 0xFF)) > 12)
        return false;
    return true;
  };
  EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), near), static_cast<long>(pixels.size() / 2));
}

TEST_F(RaceWindow, RulePopUpFollowsTheHover) {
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
  ASSERT_TRUE(st::Hover(hwnd_, u"Button_More"));
  EXPECT_FALSE(rule->IsWindowVisible());
}

TEST_F(RaceWindow, RulePopUpKeepsTheFocusAndHidesOnItsOwn) {
  platform::ScopedClockHoldForTesting hold;  // the pop-up's check runs on stepped time only
  SetFocus(hwnd_);
  ASSERT_TRUE(st::Hover(hwnd_, u"Btn_Rule"));
  CCarGameRuleWnd* rule = GetCarGameRuleWnd();
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(GetFocus(), hwnd_);
  // The pointer goes away without a leave notice; the pop-up's own check hides it.
  platform::SetCursorPosition(POINT{5000, 5000});
  Pump();
  EXPECT_TRUE(rule->IsWindowVisible());  // not before its check
  for (int step = 0; step < 3 && rule->IsWindowVisible(); ++step) {
    platform::AdvanceClockForTesting(100);
    Pump();
  }
  EXPECT_FALSE(rule->IsWindowVisible());
}

TEST_F(RaceWindow, SettingsStartHangUpAndBetAtOnce) {
  userExtern_.SetRaceCoupons(30);
  CRaceModel& race = game_->Race();
  race.OnGameState(State(102));
  ASSERT_TRUE(st::Click(hwnd_, u"Button_HangUp"));
  CCarGameGuaJiSettingWnd* settings = GetGuaJiSettingWnd();
  ASSERT_NE(settings, nullptr);
  const HWND h = settings->m_hWnd;
  settings->m_pStake->SetText2(u"2.5");
  settings->UpdateCouponCount();
  EXPECT_EQ(std::u16string(settings->m_pCount->GetText()), u"25");
  ASSERT_TRUE(st::Click(h, u"RadioBox_HangUp_1"));  // the specified car, item "1"
  const size_t from = g_toHost.size();
  ASSERT_TRUE(st::Click(h, u"Btn_StartHangup"));
  ASSERT_TRUE(manager_.IsRunning());
  EXPECT_FLOAT_EQ(manager_.GetStake(), 2.5001f);
  EXPECT_EQ(manager_.GetMode(), 5u);
  const auto sent = SentSince(from);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], "2443" + std::string(32, '0') + "000000fa0000000300");
  // A refusal while running stops hang-up with one box (headless: answered at once).
  race.OnBetResult(0, 8);
  EXPECT_FALSE(manager_.IsRunning());
}

TEST(HangUpWindows, TextsAsTyped) {
  const std::pair<const char16_t*, const char16_t*> stakes[] = {
      {u"12.34", u"12.3"}, {u"1a.5.6", u"1.5"}, {u"75", u"50"}, {u"0.05", u"0.0"}, {u"7", u"7"}, {u"", u""}};
  for (auto [typed, kept] : stakes) EXPECT_EQ(CCarGameGuaJiSettingWnd::SanitizeStakeText(typed), kept);
  EXPECT_EQ(CCarGameGuaJiSettingWnd::SanitizeOrderText(u"1289"), u"12");
  EXPECT_EQ(CCarGameGuaJiSettingWnd::SanitizeOrderText(u"123456123"), u"123456");
  EXPECT_EQ(CCarGameGuaJiSettingWnd::CouponsFor(u"2.5", true, 10), 10u);
  EXPECT_EQ(CCarGameGuaJiSettingWnd::CouponsFor(u"2.5", true, 30), 25u);
  EXPECT_EQ(CCarGameGuaJiSettingWnd::CouponsFor(u"2.5", false, 30), 0u);
  EXPECT_EQ(CCarGameGuaJiSettingWnd::CouponsFor(u"", true, 30), 0u);
  const uint32_t modes[] = {5, 1, 2, 3, 4, 6};
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(CCarGameGuaJiSettingWnd::ModeOfRadio(n), modes[n - 1]);
  const std::pair<float, const char16_t*> winnings[] = {
      {12.0f, u"12 Pemba币"}, {12.5f, u"12.5 Pemba币"}, {999.0f, u"999 Pemba币"}, {1000.0f, u"1000 "}};
  for (auto [coins, text] : winnings) EXPECT_EQ(CCarGameGuaJiResultWnd::CarWinningsText(coins), text);
}

}  // namespace
