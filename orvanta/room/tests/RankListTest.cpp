// The rich-fan rank list on the real room skin: lists replaced, reordered and updated by the six
// notices, the rows of the top three and of the rest, the hover heights.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KChannelMsg.pb.h"
#include "common/CommonLog.h"
#include "common/DrawHelpers.h"
#include "common/SkinContext.h"
#include "common/SkinStartup.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/ProgramContext.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "orvanta/room/tests/DrawnItem.h"
#include "orvanta/room/tests/ProgramPictures.h"
#include "platform/display/display.h"
#include "platform/skin/skl_controls.h"
#include "platform/skin/skl_image.h"
#include "platform/skin/skl_lists.h"
#include "platform/skin/skl_test_api.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/window.h"
#include "testing/app_fixture.h"
#include "testing/room_fixture.h"

namespace {

namespace st = skl::testing;
using Bytes = std::vector<uint8_t>;

// Set on the channel before the room is made; a notice that carries another id is refused, which
// the last part of the in-place test checks with kPerformer + 1.
constexpr uint32_t kPerformer = 20002;

// The tests call the panel's notice handlers directly, with no server, then read the result from
// three places: the entries and orders the panel keeps, the controls of its rows, and the records
// the fake host received.
class RankList : public orvanta_test::RoomFixture {
 protected:
  void BeforeRoom() override { channel_.m_performer.id = kPerformer; }
  void SetUp() override {
    RoomFixture::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // lines below would use a room that may not exist.
    if (HasFatalFailure()) return;
    ASSERT_NE(ranks().GetContainer(0), nullptr);
    ASSERT_NE(ranks().GetContainer(1), nullptr);
    // The tests compare host_.records as a whole, so what making the room sent or left in the
    // queue has to be gone before they start.
    orvanta_test::DrainMessages();
    host_.records.clear();
  }
  CConsumerRankObj& ranks() { return room_->m_consumerRank; }

  // Builds a list of users 101, 102 and so on, with points that fall by one: Week(5) gives 101 to
  // 105 with 999 down to 995. The notice goes straight to the panel's handler.
  void Week(int users, uint32_t performer = kPerformer) {
    KChannelMsg::NotifyPerformerRichRednecksKChannel m;
    m.set_performerid(performer);
    for (int i = 1; i <= users; ++i) {
      auto* u = m.add_arryuserinfo();
      u->set_userid(100 + i);
      // User 102 comes without a name, for the row that must fall back to the id.
      u->set_username(i == 2 ? "" : "fan" + std::to_string(i));
      u->set_consumeweek(1000 - i);
    }
    ranks().OnNotifyPerformerRichRednecks(m);
  }
  // The same notice for chosen ids, in the order given. A higher id has fewer points, so rising
  // ids make a list already in rank order: 301 has 99699 and 302 has 99698.
  void Week(const std::vector<uint32_t>& users) {
    KChannelMsg::NotifyPerformerRichRednecksKChannel m;
    m.set_performerid(kPerformer);
    for (uint32_t id : users) {
      auto* u = m.add_arryuserinfo();
      u->set_userid(id);
      u->set_username("fan" + std::to_string(id));
      u->set_consumeweek(100000 - id);
    }
    ranks().OnNotifyPerformerRichRednecks(m);
  }
  // A null control or one that holds no text gives an empty string, as dynamic_cast yields null
  // for both. A comparison with a real text then fails instead of crashing.
  static std::u16string Text(CSkinObjResBaseCom* control) {
    auto* text = dynamic_cast<CSKLTextControlCom*>(control);
    return text ? text->GetText() : u"";
  }

  // What one item of the week list shows.
  struct Shown {
    int height = 0;
    // Counted from the item's own left edge, so it does not depend on where the row stands in the
    // window.
    LONG nameLeft = 0;
    std::u16string name, points;
    bool head = false, flag = false;
    // Left empty while the head is hidden.
    std::vector<uint32_t> headPixels;
    std::vector<uint32_t> pixels;  // the item drawn alone: rank picture, head, flag and texts
    // Defaulted, so a field added later is compared without a change here; height, texts, flags
    // and both pixel lists must all match.
    bool operator==(const Shown&) const = default;
    // GoogleTest finds this by argument lookup and uses it when a comparison fails. The head
    // picture is folded into one number and the item's pixels into a count, as the full lists
    // would be unreadable. Names are narrowed unit by unit, which suits the ASCII names used here.
    friend void PrintTo(const Shown& s, std::ostream* os) {
      size_t hash = 0;
      for (uint32_t p : s.headPixels) hash = hash * 31 + p;
      *os << "{" << std::string(s.name.begin(), s.name.end()) << " "
          << std::string(s.points.begin(), s.points.end()) << " height " << s.height << " name at "
          << s.nameLeft << (s.head ? " head " : " no head ") << hash << (s.flag ? " flag" : " no flag")
          << ", " << s.pixels.size() << " pixels}";
    }
  };

  // Reads the week list back from its controls, row by row, and not from the panel's entries, so a
  // control still holding an earlier user's state is noticed.
  std::vector<Shown> WeekShown() {
    std::vector<Shown> shown;
    CSKLScrollContainerCom* rows = ranks().GetContainer(1);
    for (int i = 0; i < rows->GetItemCount(); ++i) {
      CSkinObjResBaseCom* item = rows->GetItem(i);
      auto* head = dynamic_cast<CSKLLogoObjCom*>(item->GetObjectByCaption(SKL_TYPE_LOGO, u"LogoObj_Head", 0));
      CSkinObjResBaseCom* rank = item->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Rank", 0);
      CSkinObjResBaseCom* flag = item->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Flag", 0);
      CSkinObjResBaseCom* name = item->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_NickName", 0);
      CSkinObjResBaseCom* points = item->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Point", 0);
      // ASSERT cannot be used in a function that returns a value. The missing control is reported
      // here, and the next line returns the rows read so far, so the caller's comparison falls
      // short as well.
      EXPECT_TRUE(head && rank && flag && name && points);
      if (!head || !rank || !flag || !name || !points) return shown;
      Shown s;
      const RECT r = item->GetRect();
      s.height = r.bottom - r.top;
      s.nameLeft = name->GetRect().left - r.left;
      s.name = Text(name);
      s.points = Text(points);
      s.head = head->IsVisible();
      s.flag = flag->IsVisible();
      s.pixels = DrawnItem(item);
      // The picture of a hidden head is not read: a row may keep an old one there, and nobody sees
      // it.
      if (s.head)
        if (const skl::PixmapPtr p = skl::PixmapOfBitmap(head->GetImageHandle()))
          for (int y = 0; y < p->height(); ++y)
            for (int x = 0; x < p->width(); ++x) s.headPixels.push_back(p->Pixel(x, y));
      shown.push_back(std::move(s));
    }
    return shown;
  }
};

// The height is 146 + 25 * (rows - 3), with rows held between 3 and 10. Four rows give 146 + 25 =
// 171, ten give 146 + 175 = 321, and twelve give no more than ten.
TEST(RankHeights, GrowByTwentyFivePerRowBeyondThreeUpToTen) {
  struct {
    size_t rows;
    int height;
  } cases[] = {{0, 146}, {2, 146}, {3, 146}, {4, 171}, {10, 321}, {12, 321}};
  for (const auto& c : cases) EXPECT_EQ(ConsumerRankHeight(c.rows), c.height) << c.rows;
}

TEST_F(RankList, TheTopThreeShowHeadsAndFlagsTheRestAreShortRows) {
  Week(5);
  CSKLScrollContainerCom* rows = ranks().GetContainer(1);
  ASSERT_EQ(rows->GetItemCount(), 5);
  // An entry keeps pointers to the controls of its row, so the checks below reach the row through
  // the entry and its place through the container.
  const ConsumerRankEntry* first = ranks().FindWeekEntry(101);
  const ConsumerRankEntry* second = ranks().FindWeekEntry(102);
  const ConsumerRankEntry* fourth = ranks().FindWeekEntry(104);
  ASSERT_TRUE(first && second && fourth);
  EXPECT_EQ(first->row.rank, 1u);
  EXPECT_EQ(Text(first->row.nickName), u"fan1");
  EXPECT_EQ(Text(second->row.nickName), u"102") << "an entry without a name shows its id";
  // The fourth user's points are 1000 - 4.
  EXPECT_EQ(Text(fourth->row.point), u"996");
  // Left edges are compared within the item. Without a head the name starts 30 px further left, at
  // 43 instead of 73.
  const RECT item1 = rows->GetItem(0)->GetRect(), item4 = rows->GetItem(3)->GetRect();
  ASSERT_TRUE(first->row.nickName && fourth->row.nickName && first->row.head && fourth->row.head);
  EXPECT_EQ(first->row.nickName->GetRect().left - item1.left, 73);
  EXPECT_EQ(fourth->row.nickName->GetRect().left - item4.left, 43);
  EXPECT_EQ(item4.bottom - item4.top, 24);
  EXPECT_TRUE(first->row.head->IsVisible());
  EXPECT_FALSE(fourth->row.head->IsVisible());
  // Heads asked of the host for the top three only.
  EXPECT_EQ(host_.records,
            (std::vector<Bytes>{{4, 0, 101, 0, 0, 0}, {4, 0, 102, 0, 0, 0}, {4, 0, 103, 0, 0, 0}}));
}

// Lists come again and again: the host is asked about a top head once, and again only when it has
// not answered for a while.
TEST_F(RankList, AListShownAgainAsksTheHostOnlyAboutHeadsItHasNotAnswered) {
  // With the clock held, time passes only through the advance below; a slow run cannot reach the
  // asking interval by itself and send a record too early.
  platform::ScopedClockHoldForTesting hold;
  Week(5);
  // Only 101 is answered. 102 and 103 stay open, so the two cases can be told apart after the
  // wait.
  ranks().SetUserHeadImage(101, 0, 2, CString());
  host_.records.clear();
  for (int i = 0; i < 3; ++i) Week(5);
  EXPECT_TRUE(host_.records.empty());
  // Advanced by exactly the interval, so the boundary itself already counts as long enough.
  platform::AdvanceClockForTesting(CGuardHeadCache::kAskAgainMs);
  Week(5);
  EXPECT_EQ(host_.records, (std::vector<Bytes>{{4, 0, 102, 0, 0, 0}, {4, 0, 103, 0, 0, 0}}));
}

TEST_F(RankList, OrdersAndPointsChangeInPlaceForThisPerformerOnly) {
  Week(3);
  KChannelMsg::NotifyRefreshRichRednecksRankKChannel order;
  order.set_performerid(kPerformer);
  // 999 is not in the list and has the most points, 9990 against 1030 and 1010. It stays second,
  // so the order is the notice's own and is not sorted by points.
  for (uint32_t id : {103u, 999u, 101u}) {
    auto* u = order.add_arryuserinfo();
    u->set_userid(id);
    u->set_consumeweek(id * 10);
  }
  ranks().OnNotifyRefreshRichRednecksRank(order);
  // The unknown user keeps its place in the order though it has no entry. That is why 101 is
  // ranked third below, not second.
  EXPECT_EQ(ranks().WeekOrder(), (std::vector<uint32_t>{103, 999, 101}));
  EXPECT_EQ(ranks().FindWeekEntry(103)->row.rank, 1u);
  EXPECT_EQ(ranks().FindWeekEntry(101)->row.rank, 3u);
  EXPECT_EQ(ranks().FindWeekEntry(999), nullptr);

  KChannelMsg::NotifyRefreshRichRedneckPointKChannel point;
  point.set_performerid(kPerformer);
  point.set_userid(101);
  point.set_consumeweek(5);
  ranks().OnNotifyRefreshRichRedneckPoint(point);
  EXPECT_EQ(ranks().FindWeekEntry(101)->points, 5u);
  EXPECT_EQ(Text(ranks().FindWeekEntry(101)->row.point), u"5");
  // Points for a user who is not listed must not create an entry.
  point.set_userid(4242);
  ranks().OnNotifyRefreshRichRedneckPoint(point);
  EXPECT_EQ(ranks().FindWeekEntry(4242), nullptr);

  // A one-row list for another performer; had it been taken, the order would shrink from three to
  // one.
  Week(1, kPerformer + 1);
  EXPECT_EQ(ranks().WeekOrder().size(), 3u);
  KChannelMsg::NotifyDailyRichRednecksKChannel day;
  day.set_performerid(kPerformer);
  // The day list takes a user with nothing but an id, and keeps its own order beside the week's.
  day.add_arryuserinfo()->set_userid(7);
  ranks().OnNotifyDailyRichRednecks(day);
  EXPECT_EQ(ranks().DayOrder(), std::vector<uint32_t>{7});
  ranks().ClearLists();
  EXPECT_TRUE(ranks().DayOrder().empty() && ranks().WeekOrder().empty());
  EXPECT_EQ(ranks().GetContainer(0)->GetItemCount(), 0);
  EXPECT_EQ(ranks().GetContainer(1)->GetItemCount(), 0);
}

// A new list refills the items the last one left: a shorter list after a longer one, with other
// users, shows exactly what the same list built on an empty container shows: its rows only, its
// users' heads and no other rows' flags, from the top.
TEST_F(RankList, AListRefilledShowsWhatTheSameListShowsBuiltAfresh) {
  // The program's resources: the rank and flag pictures, the default heads.
  ProgramPictures pictures(context_.m_hResourceDlls[3]);
  // Without the pictures both sides of the comparison would lack them alike, and equal pixels
  // would prove little.
  ASSERT_TRUE(pictures.Loaded());

  // Twelve rows are more than the ten the panel grows to, so the list can be scrolled. The four of
  // the shorter list cover three top rows and one plain row.
  const std::vector<uint32_t> longer{101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112};
  const std::vector<uint32_t> shorter{301, 302, 303, 304};
  // The first showing is there so that the head answers have users to go to. The list is then
  // cleared and built again, which gives the reference from an empty container with the answers
  // already known.
  Week(shorter);
  ranks().SetUserHeadImage(301, 0, 5, CString());  // 302 answers with the default head, 303 not at all
  ranks().SetUserHeadImage(302, 0, 1, CString());
  ranks().ClearLists();
  Week(shorter);
  const std::vector<Shown> fresh = WeekShown();
  ASSERT_EQ(fresh.size(), shorter.size());

  // The unary plus turns each lambda into a plain function pointer. Two lambdas have different
  // types, and a braced list in a range-for needs one type.
  for (auto refill : {+[](std::vector<uint32_t> users) { return users; },
                      +[](std::vector<uint32_t> users) {
                        users.resize(3);  // a list of the top three only
                        return users;
                      }}) {
    SCOPED_TRACE(refill(shorter).size());
    Week(longer);
    // The three heads differ from each other and from the shorter list's: 2 + id % 3 is 4 for 101,
    // 2 for 102 and 3 for 103, while 301 has 5 and 302 has 1.
    for (uint32_t id : {101u, 102u, 103u}) ranks().SetUserHeadImage(id, 0, 2 + id % 3, CString());
    ranks().GetContainer(1)->ScrollTo(60);
    // If the scroll had not taken, the check for position 0 after the refill would hold for no
    // reason.
    ASSERT_GT(ranks().GetContainer(1)->GetScrollPos(), 0);
    Week(refill(shorter));
    EXPECT_EQ(ranks().GetContainer(1)->GetScrollPos(), 0);
    // How a row looks does not depend on how many follow it, so the three-row case is compared
    // with the first three rows of the reference.
    std::vector<Shown> expected = fresh;
    expected.resize(refill(shorter).size());
    EXPECT_EQ(WeekShown(), expected);
    for (uint32_t id : longer) EXPECT_EQ(ranks().FindWeekEntry(id), nullptr);
  }
  // The heads differ: the refilled rows did not keep the longer list's.
  EXPECT_NE(fresh[0].headPixels, fresh[1].headPixels);
  // The fourth row is past the top three, and this is the state a refill must bring back on an
  // item that once stood elsewhere.
  EXPECT_FALSE(fresh[3].head || fresh[3].flag);
}

TEST_F(RankList, TheSelectedTabSetsTheHeight) {
  // Only the week list is filled. Tab 1 therefore gives the full 321 px for twelve rows, and tab
  // 0, whose list is empty, the lowest height of 146.
  Week(12);
  ASSERT_NE(ranks().GetTabCtrl(), nullptr);
  ranks().GetTabCtrl()->SetCurSel(1);
  ranks().Relayout();
  RECT r = ranks().GetRoot()->GetRect();
  EXPECT_EQ(r.bottom - r.top, 321);
  ranks().GetTabCtrl()->SetCurSel(0);
  ranks().Relayout();
  r = ranks().GetRoot()->GetRect();
  EXPECT_EQ(r.bottom - r.top, 146);
}

// The panel opens to the selected list's height on the second tick with the pointer on it and
// closes to 146 px on the second tick off it, when the timer also stops.
TEST_F(RankList, HoverOpensThePanelOnTheSecondTickAndClosesItOnTheSecondTickOff) {
  Week(12);
  ASSERT_NE(ranks().GetTabCtrl(), nullptr);
  ranks().GetTabCtrl()->SetCurSel(1);
  CSkinObjResBaseCom* root = ranks().GetRoot();
  // Control rectangles are in client coordinates and the pointer is set in screen coordinates. The
  // point is taken by value, so the conversion leaves the caller's alone.
  auto pointAt = [&](POINT client) {
    ClientToScreen(room_->GetSafeHwnd(), &client);
    platform::SetCursorPosition(client);
  };
  // An entry may stay in the table when its timer is stopped, so the active flag is checked along
  // with the owner and the id.
  auto timerOn = [&] {
    for (const TimerEntry& e : shell_.timers.entries())
      if (e.pCallBack == &ranks() && e.nId == 1 && e.bActive) return true;
    return false;
  };
  // Read anew at each call, since a tick may have changed the rectangle.
  auto height = [&] { return root->GetRect().bottom - root->GetRect().top; };

  // Five pixels below the panel: an enter message alone does not arm it, the pointer must really
  // be on it.
  pointAt(POINT{root->GetRect().left, root->GetRect().bottom + 5});
  EXPECT_EQ(ranks().OnMouseEnter(), 0);
  pointAt(st::CenterOf(root));
  ASSERT_EQ(ranks().OnMouseEnter(), 1);
  EXPECT_EQ(ranks().OnMouseEnter(), 0) << "armed once";
  EXPECT_TRUE(timerOn());
  // Ticks are given by hand, so the test neither waits nor depends on the timer's period. The
  // first one only confirms the hover.
  ranks().OnTimer(1);
  EXPECT_EQ(height(), 146);
  ranks().OnTimer(1);
  EXPECT_EQ(height(), 321);
  // The client area's corner lies off the panel. One tick there must not close it, so a pointer
  // that slips out briefly leaves it open.
  pointAt(POINT{0, 0});
  ranks().OnTimer(1);
  EXPECT_EQ(height(), 321);
  ranks().OnTimer(1);
  EXPECT_EQ(height(), 146);
  EXPECT_FALSE(timerOn());
  pointAt(st::CenterOf(root));
  EXPECT_EQ(ranks().OnMouseEnter(), 1) << "a closed panel arms again";
}

}  // namespace
