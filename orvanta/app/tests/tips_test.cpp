// The notice and guest tips on the real skin, driven by the software timers on the test clock.
#include <gtest/gtest.h>

#include <memory>

#include "common/CommonLog.h"
#include "common/SkinContext.h"
#include "common/SkinStartup.h"
#include "orvanta/app/core/TipsWnd.h"
#include "platform/skin/skl_test_api.h"
#include "platform/win/clock.h"
#include "testing/app_fixture.h"

namespace {

namespace st = skl::testing;

// Each test starts from a fresh SkinContext around one shared skin. The clock is held for the life
// of the test, so time moves by the amounts passed to Tick and the delays can be checked exactly.
class Tips : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    skin_ = SKLGetSKLFacade()->OpenSkinW(u"skin\\Orvanta.skl", u"skin\\Orvanta.skn", 0, 0, 0);
  }
  void SetUp() override {
    ASSERT_NE(skin_, nullptr) << "the build lays out the skin";
    GetSkinContext() = SkinContext{};
    GetSkinContext().skin = skin_;
    RegisterProgramWndClass(u"OrvantaWnd", nullptr, nullptr, &CommonLog);
    Tick(0);
  }
  void TearDown() override { orvanta_test::DrainMessages(); }
  // Moves the clock first and then runs the timer manager by hand, so timers that fell due within
  // `ms` are seen in the same call.
  static void Tick(uint32_t ms) {
    platform::AdvanceClockForTesting(ms);
    CTimerManager::GetInstance()->OnTick();
  }
  platform::ScopedClockHoldForTesting hold_;
  orvanta_test::ShellSingletons shell_;
  static RECT RectOf(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
  }

  // Opened once for the whole suite; SetUp stops a test when opening failed.
  static inline CSKLRes* skin_ = nullptr;
};

TEST_F(Tips, ANoticeFitsItsTextAndClosesItselfAfterItsDelay) {
  auto* quick = new CSysMsgTipsWnd(nullptr, u"已复制", 100);  // deletes itself with its window
  auto* slow = new CSysMsgTipsWnd(nullptr, u"一条比较长的提示文字，窗口随文字变宽", 300);
  ASSERT_TRUE(quick->Create(u"", nullptr));
  ASSERT_TRUE(slow->Create(u"", nullptr));
  // The handles are kept because each object is deleted with its window. After the ticks below,
  // only the handle may be used to ask whether a notice is still there.
  const HWND q = quick->m_hWnd, s = slow->m_hWnd;
  ASSERT_NE(quick->m_pTipsText, nullptr);
  const RECT text = quick->m_pTipsText->GetRect(nullptr);
  // The window is the text's rectangle plus 20 in width and 10 in height.
  EXPECT_EQ(RectOf(q).right - RectOf(q).left, text.right - text.left + 20);
  EXPECT_EQ(RectOf(q).bottom - RectOf(q).top, text.bottom - text.top + 10);
  EXPECT_GT(RectOf(s).right - RectOf(s).left, RectOf(q).right - RectOf(q).left);
  for (int i = 0; i < 10; ++i) Tick(20);  // 200 ms
  EXPECT_FALSE(IsWindow(q));
  EXPECT_TRUE(IsWindow(s));  // each notice keeps its own time
  // The total is now 400 ms, past the slow notice's 300. The first 200 ms passed only the quick
  // one's 100.
  for (int i = 0; i < 10; ++i) Tick(20);
  EXPECT_FALSE(IsWindow(s));
}

TEST_F(Tips, ANoticeWithoutDelayStaysUntilItsWindowGoes) {
  auto* notice = new CSysMsgTipsWnd(nullptr, u"不会自己关闭", 0);
  ASSERT_TRUE(notice->Create(u"", nullptr));
  const HWND h = notice->m_hWnd;
  // This is 50 times 200, or 10,000 ms, far beyond the delays used in the test above.
  for (int i = 0; i < 50; ++i) Tick(200);
  EXPECT_TRUE(IsWindow(h));
  // This also deletes the notice, so the pointer must not be used afterwards and the check goes
  // through `h`.
  notice->DestroyWindow();
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(Tips, TheGuestTipSitsAboveItsAnchorAndGoesWhenThePointerLeavesBoth) {
  CPembaBaseWnd owner(u"Skyloom_SystemNotify", nullptr, 2);
  ASSERT_TRUE(owner.Create(u"owner", nullptr));
  // The left edge of 400 returns in the expected values below, where a button's place inside the
  // owner is turned into a screen position.
  owner.MoveWindow(400, 300, 360, 180);
  owner.ShowWindow(SW_SHOW);
  CSkinObjResBaseCom* save = st::Find(owner.m_hWnd, u"Button_Save", SKL_TYPE_BUTTON);
  CSkinObjResBaseCom* cancel = st::Find(owner.m_hWnd, u"Button_Cancel", SKL_TYPE_BUTTON);
  ASSERT_TRUE(save && cancel);

  ShowGuestAccountTips(&owner, save);
  CGuestAccountTipsWnd* tips = g_pGuestAccountTips;
  ASSERT_NE(tips, nullptr);
  // Copied now, because the later call for the other button moves the tip to a new anchor.
  const RECT anchor = tips->m_rcAnchor;
  EXPECT_EQ(anchor.left, 400 + save->GetRect(nullptr).left);
  const RECT placed = RectOf(tips->m_hWnd);
  // The tip starts 150 to the left of the anchor's left edge, and its bottom edge touches the
  // anchor's top.
  EXPECT_EQ(placed.left, anchor.left - 150);
  EXPECT_EQ(placed.bottom, anchor.top);
  EXPECT_TRUE(tips->IsWindowVisible());

  // The pointer on the anchor keeps it; on neither, the next tick hides it.
  platform::SetCursorPosition(POINT{anchor.left + 1, anchor.top + 1});
  // Sixty ticks of 20 ms give 1,200 ms, during which the pointer on the anchor must keep the tip
  // open.
  for (int i = 0; i < 60; ++i) Tick(20);
  EXPECT_TRUE(tips->IsWindowVisible());
  platform::SetCursorPosition(POINT{5, 5});
  for (int i = 0; i < 60; ++i) Tick(20);
  EXPECT_FALSE(tips->IsWindowVisible());

  // Another anchor moves the same window.
  ShowGuestAccountTips(&owner, cancel);
  // Hiding does not destroy the tip, so the second call finds the same object and only places it
  // anew.
  EXPECT_EQ(g_pGuestAccountTips, tips);
  EXPECT_EQ(RectOf(tips->m_hWnd).left, 400 + cancel->GetRect(nullptr).left - 150);
  EXPECT_TRUE(st::Click(tips->m_hWnd, u"Button_Deter"));
  // Lets messages queued by the click be handled before visibility is checked.
  orvanta_test::DrainMessages();
  EXPECT_FALSE(tips->IsWindowVisible());

  // The owner's window takes the tip's with it; the next call makes a new one.
  owner.DestroyWindow();
  // The global pointer must be cleared along with the window, or the next call would use a deleted
  // tip.
  EXPECT_EQ(g_pGuestAccountTips, nullptr);
}

}  // namespace
