// The anchor-task widget and the lucky star in the live room: the bar and its text, the tips on the
// first notice, the widget's place by the user's wealth and the star opened by hovering.
#include <string>

#include "orvanta/gifts/events/VideoLiveSingerTaskObj.h"
#include "orvanta/gifts/events/VideoSingerLuckyStarWnd.h"
#include "orvanta/gifts/events/tests/EventsTestSupport.h"
#include "platform/skin/skl_controls.h"
#include "platform/win/wstr.h"

namespace {

constexpr uint32_t kPerformer = 20001;

class SingerTask : public events_test::EventsRoom {
 protected:
  // The room's performer gets the id that Notice sends by default, since a notice for another
  // performer is dropped.
  void SetUp() override {
    EventsRoom::SetUp();
    channel_.m_performer.id = kPerformer;
  }
  void TearDown() override {
    // The star hangs on a global pointer, so a window left open by one test would still be there
    // for the next; it is destroyed before the room goes.
    if (g_pLuckyStarWnd && g_pLuckyStarWnd->GetSafeHwnd()) g_pLuckyStarWnd->DestroyWindow();
    EventsRoom::TearDown();
  }
  CVideoLiveSingerTaskObj& Task() { return room_->m_singerTask; }
  // The defaults for performer and item make a notice the widget accepts, so a test can spoil one
  // value at a time and see it refused.
  void Notice(uint32_t done, uint32_t total, uint32_t performer = kPerformer, uint32_t item = 3,
              uint32_t luck = 0, uint32_t luckymax = 0) {
    KChannelMsg::NotifySingerTaskInfoKChannel m;
    m.set_performerid(performer);
    m.set_collectitemid(item);
    m.set_collectitemmax(total);
    m.set_singercollectitemnum(done);
    m.set_luck(luck);
    m.set_luckymax(luckymax);
    Task().OnNotifySingerTaskInfo(m);
  }
  int BarPos() { return dynamic_cast<CSKLProgressCom*>(Task().GetBar())->GetPos(); }
  std::string Text() {
    return platform::Utf16ToUtf8(dynamic_cast<CSKLTextControlCom*>(Task().GetText())->GetText());
  }
  // Places are checked relative to the top of the contribution form, so the tests don't depend on
  // where the skin puts that form.
  LONG RanksTop() {
    return room_->m_pFgForm->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_Contribution", 0)->GetRect().top;
  }
  // A pointer that is set does not prove an open window, so the window handle is asked as well.
  static bool StarShown() { return g_pLuckyStarWnd && g_pLuckyStarWnd->GetSafeHwnd(); }
  platform::ScopedClockHoldForTesting hold_;  // the hover's ticks are counted, not timed
};

TEST_F(SingerTask, TheBarNeverShowsNinetySixToNinetyNine) {
  ASSERT_NE(Task().GetBar(), nullptr);
  ASSERT_NE(Task().GetText(), nullptr);
  struct Case {
    uint32_t done, total;
    int pos;
    const char* text;
  };
  // 48 of 50 is 96 percent and 99 of 100 is 99, and both are held at 95; 47 of 50 is 94 and passes
  // unchanged. 70 of 50 would be 140 and stops at 100, while the text keeps the raw counts.
  for (const Case c : {Case{48, 50, 95, "48/50"}, Case{50, 50, 100, "50/50"}, Case{47, 50, 94, "47/50"},
                       Case{99, 100, 95, "99/100"}, Case{70, 50, 100, "70/50"}}) {
    SCOPED_TRACE(c.text);
    Notice(c.done, c.total);
    EXPECT_EQ(BarPos(), c.pos);
    EXPECT_EQ(Text(), c.text);
  }
  EXPECT_TRUE(Task().GetForm()->IsVisible());
  EXPECT_EQ(TaskProgressPos(5, 0), 0);  // a lucky star without a maximum shows nothing, no division
}

TEST_F(SingerTask, NoticesOfAnotherPerformerOrWithoutATaskAreIgnored) {
  orvanta_test::LogTail log;
  // Each notice has one thing wrong: another performer, item id 0, then a total of 0. The text
  // still reading "0/0" proves that none of them reached the controls.
  Notice(10, 50, 30003);
  Notice(10, 50, kPerformer, 0);
  Notice(10, 0);
  EXPECT_FALSE(Task().GetForm()->IsVisible());
  EXPECT_EQ(Text(), "0/0");
  EXPECT_TRUE(log.Contains(platform::Utf16ToUtf8(u"歌手任务ID错误")));
  EXPECT_TRUE(log.Contains(platform::Utf16ToUtf8(u"歌手任务值错误")));
}

TEST_F(SingerTask, TheTipsShowForThreeSecondsOnTheFirstNoticeOnly) {
  CSkinObjResBaseCom* tips = Task().GetTipsForm();
  ASSERT_NE(tips, nullptr);
  EXPECT_FALSE(tips->IsVisible());
  Notice(1, 50);
  EXPECT_TRUE(tips->IsVisible());
  Run(2900);
  EXPECT_TRUE(tips->IsVisible());
  // 2900 ms lie inside the three seconds, and these 200 more make 3100, just past them.
  Run(200);
  EXPECT_FALSE(tips->IsVisible());
  Notice(2, 50);
  EXPECT_FALSE(tips->IsVisible());
  Task().OnMouseEnter(Task().GetTaskIcon());  // hovering the icon shows them again
  EXPECT_TRUE(tips->IsVisible());
}

TEST_F(SingerTask, AGuestSeesTheStarAndTheWidgetSitsHigher) {
  // Luck 40 of 80 is the 50 percent expected on the star's bar below.
  Notice(10, 50, kPerformer, 3, 40, 80);
  me_.m_bGuest = 1;
  Task().UpdateLuckyStar();
  // A smaller top is higher on the screen: a guest's widget sits 252 - 175 = 77 pixels above a
  // qualified user's.
  EXPECT_EQ(Task().GetForm()->GetRect().top, RanksTop() + 175);
  ASSERT_TRUE(StarShown());
  auto* bar = dynamic_cast<CSKLProgressCom*>(g_pLuckyStarWnd->m_pStarBar);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetPos(), 50);
  me_.m_bGuest = 0;
  Task().UpdateLuckyStar();  // qualified and not hovering: the star goes
  // Queued window messages are handled first, so the checks read the settled state.
  orvanta_test::DrainMessages();
  EXPECT_EQ(Task().GetForm()->GetRect().top, RanksTop() + 252);
  EXPECT_FALSE(StarShown());
}

TEST_F(SingerTask, HoveringOpensTheStarAfterTwoTicksAndLeavingClosesItAfterTwo) {
  Notice(10, 50, kPerformer, 3, 1, 2);
  Task().UpdateLuckyStar();
  ASSERT_FALSE(StarShown());
  platform::SetCursorPosition(ScreenPoint(Task().GetForm()));
  EXPECT_EQ(Task().OnMouseEnter(Task().GetForm()), 1);
  EXPECT_EQ(Task().OnMouseEnter(Task().GetForm()), 0);  // already tracking
  uint32_t waited = 0;
  // The cap of 2000 ms turns a star that never opens into a failed check instead of an endless
  // loop.
  while (!StarShown() && waited < 2000) {
    Run(20);
    waited += 20;
  }
  EXPECT_TRUE(StarShown());
  EXPECT_GE(waited, 600u);
  EXPECT_LE(waited, 700u);
  // No leave handler is called here; moving the cursor far away is all the widget gets to notice.
  platform::SetCursorPosition(POINT{5000, 5000});
  waited = 0;
  while (StarShown() && waited < 2000) {
    Run(20);
    waited += 20;
  }
  EXPECT_FALSE(StarShown());
  // The opening is seen up to one 20 ms step late, which shortens the wait measured for closing,
  // so this lower bound is looser than the 600 above.
  EXPECT_GE(waited, 540u);
  EXPECT_LE(waited, 700u);
  EXPECT_FALSE(Task().IsHoverTracking());
}

TEST_F(SingerTask, ThePerformerLeavingHidesTheWidgetAndClosesTheStar) {
  Notice(10, 50);
  // A guest gets the star without hovering, which opens it here without any ticks.
  me_.m_bGuest = 1;
  Task().UpdateLuckyStar();
  ASSERT_TRUE(StarShown());
  Task().Hide();
  orvanta_test::DrainMessages();
  EXPECT_FALSE(Task().GetForm()->IsVisible());
  EXPECT_FALSE(StarShown());
}

}  // namespace
