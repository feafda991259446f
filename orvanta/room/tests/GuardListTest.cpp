// The guard list on the real room skin: seats padded and sorted, the count and the button, the
// change notices, head requests and symbols, and the guard-state notice for the host.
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
#include "orvanta/gifts/BroadcastInfo.h"
#include "orvanta/gifts/GiftMessageHandlers.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "orvanta/room/lists/RoundHeadShelf.h"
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

// Feeds hand-built protocol messages to the room's guard list and checks what comes out: the order
// of the entries, the texts of the controls, the drawn pixels, and the bytes recorded in host_.
// Seats() replaces the whole list and Change() alters one guard, both under the performer set
// before the room is built. Time, pointer and timer ticks are driven by the tests, so no test
// waits for real time. The head shelf and the symbol table are checked without a room, and
// BannerRecorder stands in for the gift layer while it lives.
constexpr uint32_t kUser = 10001;
constexpr uint32_t kPerformer = 20002;
// Above 2147483647, so a channel id squeezed through a signed 32-bit value would no longer compare
// equal.
constexpr uint64_t kChannel = 3000000000ull;

// Filled by position in the tests, so the order of the fields matters: id, recent relation,
// relation value, mode, level, online.
struct Guard {
  uint32_t id, last, relation, mode, level, online;
};

class GuardList : public orvanta_test::RoomFixture {
 protected:
  // Answers that name another performer are ignored, so this id must match the one Seats() and
  // Change() send by default.
  void BeforeRoom() override { channel_.m_performer.id = kPerformer; }
  void SetUp() override {
    RoomFixture::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function; without this check the
    // lines below would go on with a room that may not exist.
    if (HasFatalFailure()) return;
    CSkinObjResBaseCom* form = st::Find(room_->GetSafeHwnd(), u"UIForm_Guard");
    ASSERT_NE(form, nullptr);
    rows_ = dynamic_cast<CSKLScrollContainerCom*>(
        form->GetObjectByCaption(SKL_TYPE_SCROLLCONTAINER, u"ScrollContainer", 0));
    count_ = dynamic_cast<CSKLTextControlCom*>(form->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Num", 0));
    button_ = dynamic_cast<CSKLTextControlCom*>(st::Find(room_->GetSafeHwnd(), u"Button_OpenGuard"));
    // A dynamic_cast gives null for a control of the wrong type as well as for a missing one, so
    // this single check covers both.
    ASSERT_TRUE(rows_ && count_ && button_);
    orvanta_test::DrainMessages();
    // Whatever building the room sent is dropped, so tests can compare the whole of host_.records
    // with what they caused.
    host_.records.clear();
  }
  COpenGuardListObj& list() { return room_->m_guardList; }

  // Sends a complete seat list. The defaults make an accepted answer; another performer or a
  // nonzero retcode makes one the list must ignore.
  void Seats(std::vector<Guard> guards, uint32_t performer = kPerformer, uint32_t retcode = 0) {
    KChannelMsg::ReturnPerformerCherishSeatKChannel m;
    m.set_performerid(performer);
    m.set_retcode(retcode);
    for (const Guard& g : guards) {
      auto* i = m.add_arryiteminfos();
      i->set_userid(g.id);
      i->set_name("guard" + std::to_string(g.id));
      i->set_lastdaysrelation(g.last);
      i->set_relationvalue(g.relation);
      i->set_guardmode(g.mode);
      i->set_cherishlevel(g.level);
      i->set_isonline(g.online);
    }
    list().OnReturnPerformerCherishSeat(m);
  }
  // Sends a notice about one guard. Level 3 and the name "new" are fixed, and relation value and
  // mode stay unset, so only the arguments decide where the guard sorts and how it is counted.
  void Change(KChannelMsg::CHERISH_TYPE_KCHANNEL type, uint32_t id, uint32_t last = 0, uint32_t online = 1) {
    KChannelMsg::ReturnNotifyCherishSeatChangeKChannel m;
    m.set_performerid(kPerformer);
    m.set_bytype(type);
    m.set_cherishid(id);
    m.set_lastdaysrelation(last);
    m.set_cherishlevel(3);
    m.set_isonline(online);
    m.set_channelname("new");
    list().OnReturnNotifyCherishSeatChange(m);
  }
  // Padded empty seats show up as id 0, so the result tells their number and place too.
  std::vector<uint32_t> Ids() {
    std::vector<uint32_t> ids;
    for (const GuardSeatEntry& e : list().Entries()) ids.push_back(e.userid);
    return ids;
  }
  std::u16string Count() { return count_->GetText(); }

  CSKLScrollContainerCom* rows_ = nullptr;
  CSKLTextControlCom* count_ = nullptr;
  CSKLTextControlCom* button_ = nullptr;
};

TEST_F(GuardList, OneGuardFillsThreeSeatsAndAsksForItsHead) {
  Seats({{7, 0, 0, 0, 5, 1}});
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{7, 0, 0}));
  EXPECT_EQ(rows_->GetItemCount(), 3);
  // The count reads online/total and leaves out the two padded seats, although the container holds
  // three items.
  EXPECT_EQ(Count(), u"1/1");
  EXPECT_EQ(std::u16string(button_->GetText()), u"开通守护");
  // The record is a two-byte 4, 0 followed by the user id in four bytes, low byte first.
  EXPECT_EQ(host_.records, (std::vector<Bytes>{{4, 0, 7, 0, 0, 0}}));  // the empty seats ask nothing

  // With the user's own id among the guards the button changes from opening to renewing; guard 7
  // is now offline, hence one of two.
  Seats({{7, 0, 0, 0, 5, 0}, {kUser, 0, 0, 0, 1, 1}});
  EXPECT_EQ(Count(), u"1/2");
  EXPECT_EQ(std::u16string(button_->GetText()), u"续费守护");
}

// Lists come again and again: the host is asked about a head once, and again only when it has not
// answered for a while.
TEST_F(GuardList, AListShownAgainAsksTheHostOnlyAboutHeadsItHasNotAnswered) {
  // Holds the clock, so time passes only where the test advances it and the waiting periods are
  // met exactly.
  platform::ScopedClockHoldForTesting hold;
  const std::vector<Guard> guards = {{7, 0, 0, 0, 5, 1}, {8, 0, 0, 0, 5, 1}};
  Seats(guards);
  EXPECT_EQ(host_.records, (std::vector<Bytes>{{4, 0, 7, 0, 0, 0}, {4, 0, 8, 0, 0, 0}}));
  // Only guard 7 is answered; guard 8 stays asked but open, which separates the two waiting
  // periods below.
  list().SetUserHeadImage(7, 0, 2, CString());
  host_.records.clear();
  for (int i = 0; i < 3; ++i) Seats(guards);
  // Nothing goes out for either guard: 7 has its answer and the question about 8 is still too
  // recent.
  EXPECT_TRUE(host_.records.empty());
  EXPECT_EQ(list().Heads().Find(7)->defaultHead, 2u);
  platform::AdvanceClockForTesting(CGuardHeadCache::kAskAgainMs);
  Seats(guards);
  // The waiting period for an unanswered head is over, so 8 is asked about again, while the answer
  // for 7 is still fresh.
  EXPECT_EQ(host_.records, (std::vector<Bytes>{{4, 0, 8, 0, 0, 0}}));

  // An old answer is asked for again when a list comes (a user may have changed the picture), and
  // the picture it named shows until the new one comes.
  host_.records.clear();
  platform::AdvanceClockForTesting(CGuardHeadCache::kAnswerKeptMs);
  Seats(guards);
  EXPECT_EQ(host_.records, (std::vector<Bytes>{{4, 0, 7, 0, 0, 0}, {4, 0, 8, 0, 0, 0}}));
  EXPECT_EQ(list().Heads().Find(7)->defaultHead, 2u);
  list().SetUserHeadImage(7, 0, 3, CString());
  host_.records.clear();
  Seats(guards);
  // The new answer makes 7 fresh again, and 8 was asked about a moment ago on the same held clock.
  EXPECT_EQ(host_.records, std::vector<Bytes>{});
  EXPECT_EQ(list().Heads().Find(7)->defaultHead, 3u);
}

// A head picture is read, decoded and cut to a circle once, whatever the rows and lists that
// show it; each row gets a copy of its own, pixel for pixel. A picture that cannot be made is tried
// again.
TEST(RoundHeadShelf, CutsAPictureOnceAndHandsOutCopies) {
  CRoundHeadShelf shelf;
  int cuts = 0;
  auto cut = [&] {
    ++cuts;
    void* bits = nullptr;
    HBITMAP made = CreateDib32(nullptr, 4, 3, &bits);
    // Each of the 4 x 3 pixels gets a value of its own, so a copy with shifted or swapped pixels
    // would not match.
    for (int i = 0; i < 12; ++i) static_cast<uint32_t*>(bits)[i] = 0x80402010u + i;
    return made;
  };
  HBITMAP first = shelf.Copy(0, 2, CString(), cut);
  // With 0 as the first argument the path plays no part in finding the picture: another path still
  // hits the first cut.
  HBITMAP second = shelf.Copy(0, 2, CString(u"ignored for a default head"), cut);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second) << "each row owns its copy";
  EXPECT_EQ(cuts, 1);
  const skl::PixmapPtr a = skl::PixmapOfBitmap(first), b = skl::PixmapOfBitmap(second);
  ASSERT_TRUE(a && b);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(a->Pixel(x, y), b->Pixel(x, y));
  // A custom head is found by its path, so a new one needs a second cut.
  HBITMAP custom = shelf.Copy(1, 0, CString(u"head\\7.png"), cut);
  EXPECT_EQ(cuts, 2);
  EXPECT_EQ(shelf.Copy(1, 0, CString(u"head\\8.png"),
                       [&] {
                         ++cuts;
                         return HBITMAP{};
                       }),
            nullptr);
  // The same path once more: the failed attempt left nothing on the shelf, so the cutter runs
  // again and the count goes from 3 to 4.
  EXPECT_EQ(shelf.Copy(1, 0, CString(u"head\\8.png"),
                       [&] {
                         ++cuts;
                         return HBITMAP{};
                       }),
            nullptr);
  EXPECT_EQ(cuts, 4) << "a picture that did not load is not kept";
  EXPECT_EQ(shelf.Size(), 2u);
  // Each copy belongs to the caller, who has to delete it; the two pictures counted by Size() are
  // the shelf's own.
  for (HBITMAP h : {first, second, custom}) DeleteObject(h);
}

// A new list refills the items the last one left: a shorter list after a longer one, with other
// guards, a guard without a level and empty seats, draws exactly what the same list drawn on an
// empty container does, from the top.
TEST_F(GuardList, AListRefilledDrawsWhatTheSameListDrawsBuiltAfresh) {
  // The program's resources: the symbol and level pictures, the default heads.
  ProgramPictures pictures(context_.m_hResourceDlls[3]);
  ASSERT_TRUE(pictures.Loaded());
  // Draws every item into a bitmap of its own, so scroll position and neighbouring rows have no
  // part in the comparison.
  auto drawn = [&] {
    std::vector<std::vector<uint32_t>> items;
    for (int i = 0; i < rows_->GetItemCount(); ++i) items.push_back(DrawnItem(rows_->GetItem(i)));
    return items;
  };

  const std::vector<Guard> longer = {{101, 0, 9, 0, 16, 1},
                                     {102, 0, 8, 1, 9, 1},
                                     {103, 0, 7, 0, 4, 1},
                                     {104, 0, 6, 0, 18, 1},
                                     {105, 0, 5, 0, 1, 1}};
  const std::vector<Guard> shorter = {{301, 0, 0, 0, 0, 1}};  // no level: no symbol; two empty seats
  Seats(shorter);
  list().SetUserHeadImage(301, 0, 5, CString());
  // The first showing only serves to get head 5 answered. Emptying the entries and rebuilding then
  // removes all items, so the next Seats() builds new ones, with the head already known.
  list().ClearEntries();
  list().RebuildRows();
  ASSERT_EQ(rows_->GetItemCount(), 0);
  Seats(shorter);
  const std::vector<std::vector<uint32_t>> fresh = drawn();
  ASSERT_EQ(fresh.size(), 3u);

  Seats(longer);
  // Gives heads 2 to 4 (101 % 3 is 2, so guard 101 gets 4), never the 5 of guard 301, so a head
  // left behind by the refill would show.
  for (const Guard& g : longer) list().SetUserHeadImage(g.id, 0, 2 + g.id % 3, CString());
  const std::vector<std::vector<uint32_t>> before = drawn();
  ASSERT_EQ(before.size(), longer.size());
  rows_->ScrollTo(40);
  // Makes sure the list really scrolled; otherwise finding it at 0 after the refill would prove
  // nothing.
  ASSERT_GT(rows_->GetScrollPos(), 0);
  Seats(shorter);
  EXPECT_EQ(rows_->GetScrollPos(), 0);
  const std::vector<std::vector<uint32_t>> refilled = drawn();
  ASSERT_EQ(refilled.size(), fresh.size());
  for (size_t i = 0; i < fresh.size(); ++i) {
    EXPECT_TRUE(refilled[i] == fresh[i]) << "item " << i;
    // The items must have looked different before, or the match above could hold without any
    // refilling.
    EXPECT_TRUE(before[i] != fresh[i]) << "item " << i << " showed another guard before";
  }
  EXPECT_TRUE(fresh[1] == fresh[2]) << "the empty seats look alike";
}

TEST_F(GuardList, GuardsSortByRecentRelationRelationModeAndId) {
  Seats({{9, 1, 5, 0, 1, 0}, {3, 1, 5, 0, 1, 0}, {4, 1, 5, 1, 1, 0}, {5, 1, 9, 2, 1, 0}, {6, 8, 0, 0, 1, 0}});
  // Guard 6 leads by recent relation 8. Among the rest 5 wins by relation value 9 in spite of its
  // mode 2; then mode 0 comes before mode 1, and of the equal guards 3 and 9 the lower id is
  // first.
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{6, 5, 3, 9, 4}));
  EXPECT_EQ(rows_->GetItemCount(), 5);
}

TEST_F(GuardList, ChangesAddIntoEmptySeatsDeleteRowsAndUpdateInPlace) {
  Seats({{7, 5, 0, 0, 5, 1}});
  Change(KChannelMsg::CHERISHCHANGETYPE_ADD, 8, 9);  // takes the first empty seat, then sorts first
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{8, 7, 0}));
  EXPECT_EQ(Count(), u"2/2");
  Change(KChannelMsg::CHERISHCHANGETYPE_DEL, 7);
  // A delete takes the row out and does not pad the list back to three seats.
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{8, 0}));
  EXPECT_EQ(rows_->GetItemCount(), 2);
  EXPECT_EQ(Count(), u"2/2") << "a delete leaves the count until the next rebuild";
  Change(KChannelMsg::CHERISHCHANGETYPE_DEL, 12345);
  // Deleting an id that is not in the list changes nothing.
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{8, 0}));
  Change(KChannelMsg::CHERISHCHANGETYPE_UPDATE, 8, 9, 0);
  // The update rebuilds the count: 8 is now offline and 7 is gone, so 2/2 becomes 0/1.
  EXPECT_EQ(Count(), u"0/1");
  EXPECT_EQ(list().Entries().front().name, "new");
}

TEST_F(GuardList, AnswersForAnotherPerformerOrFailedAreIgnored) {
  Seats({{7, 0, 0, 0, 5, 1}});
  Seats({{1, 0, 0, 0, 5, 1}}, kPerformer + 1);
  Seats({{2, 0, 0, 0, 5, 1}}, kPerformer, 3);
  // The wrong performer and the nonzero retcode both leave the earlier list standing, padding
  // included.
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{7, 0, 0}));
  // A valid answer without guards does clear the list, and an empty list is not padded to three
  // seats.
  Seats({});
  EXPECT_TRUE(list().Entries().empty());
  EXPECT_EQ(rows_->GetItemCount(), 0);
}

TEST(GuardSymbols, SymbolsFollowModeAndLevelBands) {
  // Mode 2 has no symbol at any level tried here. Otherwise levels go in bands of three named by
  // their lowest level: 4 gives 4, 9 falls in 7 to 9 and gives 7, 15 gives 13. From 16 on it stays
  // 16, so level 20 gives 16 too.
  struct {
    uint32_t mode, level;
    int symbol;
  } cases[] = {{2, 5, 0}, {0, 20, 16}, {0, 1, 1},   {0, 3, 1},  {0, 4, 4},
               {0, 9, 7}, {0, 10, 10}, {0, 15, 13}, {0, 16, 16}};
  for (const auto& c : cases)
    EXPECT_EQ(GuardRowObj::SymbolFor(c.mode, c.level), c.symbol) << c.mode << "/" << c.level;
}

// The gift layer's banner seam, keeping the banners it is given while it lives.
class BannerRecorder : public IGiftMessageHandlers {
 public:
  // The handlers in place are remembered in the initialiser, before the body installs this object;
  // the other way round room_ would refer to the recorder itself.
  BannerRecorder() : room_(GiftMessageHandlers()) { SetGiftMessageHandlers(this); }
  // Runs even when a failing ASSERT leaves the test early, so no pointer to a dead recorder stays
  // installed.
  ~BannerRecorder() override { SetGiftMessageHandlers(&room_); }
  bool EnsureEffectPlayWnd() override { return true; }
  // Keeps a copy, since the reference is only sure to hold during the call.
  void AddBroadcast(const BroadcastInfo& info) override { banners.push_back(info); }
  std::vector<BroadcastInfo> banners;

 private:
  IGiftMessageHandlers& room_;
};

TEST_F(GuardList, AGuardStateNoticeTellsTheHostForThisChannelOnlyAndAlwaysShowsABanner) {
  BannerRecorder recorder;
  KChannelMsg::ReturnNotifyGuardStateKChannel m;
  m.set_performerid(kPerformer);
  m.set_userid(7);
  m.set_channelid(kChannel);
  // 31 bytes then a two-byte character that would straddle the 32-byte cut.
  m.set_userchannelnickname(std::string(31, 'u') + "\xC4\xE3");
  m.set_performerchannelnickname("p");
  OnReturnNotifyGuardState(m);
  ASSERT_EQ(host_.records.size(), 1u);
  // After the two bytes 12, 0 come two name fields of 33 bytes, 32 for text and one for the
  // closing zero. The first holds 31 letters and two zeros, because half of the last character
  // must not be sent; the second holds "p" and 32 zeros.
  Bytes expected = {12, 0};
  for (int i = 0; i < 31; ++i) expected.push_back('u');
  expected.insert(expected.end(), 2, 0);
  expected.push_back('p');
  expected.insert(expected.end(), 32, 0);
  EXPECT_EQ(host_.records[0], expected);
  m.set_channelid(kChannel + 1);
  host_.records.clear();
  OnReturnNotifyGuardState(m);
  // Another channel's notice sends nothing to the host, while the loop below finds its banner.
  EXPECT_TRUE(host_.records.empty());

  ASSERT_EQ(recorder.banners.size(), 2u) << "another channel's guard still gets its banner";
  for (const BroadcastInfo& b : recorder.banners) {
    EXPECT_EQ(b.dwKind, 14u);
    EXPECT_EQ(b.dwUserId, 7u);
    EXPECT_EQ(b.dwUserId2, 7u);
    // The banner's name is cut like the host's: the character that does not fit is dropped whole.
    EXPECT_EQ(std::string(b.szName), std::string(31, 'u'));
    EXPECT_EQ(std::string(b.szPerformerName), "p");
    EXPECT_EQ(b.dwPerformerId, kPerformer);
  }
  EXPECT_EQ(recorder.banners[0].nChannelId, kChannel);
  EXPECT_EQ(recorder.banners[1].nChannelId, kChannel + 1);
}

// Grows after two hover ticks with the pointer on it, shrinks after two off it; three or fewer
// entries never start the hover. The height and top follow the rank panel above.
TEST_F(GuardList, HoverGrowsThePanelAfterTwoTicksInsideAndShrinksItAfterTwoOutside) {
  // The panel's own switch has to be on and UpdateVisibility() called, or the form stays hidden
  // and the ASSERT on it below ends the test.
  std::string items = "guard_list:1 ";
  Bytes packet(78, 0);
  const char key[] = "actionType_keyvalue";
  std::memcpy(packet.data() + 10, key, sizeof key - 1);
  packet.insert(packet.end(), items.begin(), items.end());
  packet.push_back(0);
  shell_.switches.OnKeyValue(packet.data(), static_cast<uint32_t>(packet.size()));
  list().UpdateVisibility();
  CSkinObjResBaseCom* form = st::Find(room_->GetSafeHwnd(), u"UIForm_Guard");
  CSkinObjResBaseCom* ranks = room_->m_consumerRank.GetRoot();
  ASSERT_TRUE(form && ranks && form->IsVisible());
  // Rectangles of the skin are in client coordinates, the cursor position in screen coordinates.
  auto pointAt = [&](POINT client) {
    ClientToScreen(room_->GetSafeHwnd(), &client);
    platform::SetCursorPosition(client);
  };
  // Looks for the list's own active timer; an entry of the same id under another callback does not
  // count.
  auto timerOn = [&] {
    for (const TimerEntry& e : shell_.timers.entries())
      if (e.pCallBack == &list() && e.nId == 1025 && e.bActive) return true;
    return false;
  };
  auto height = [&] { return form->GetRect().bottom - form->GetRect().top; };

  Seats({{1, 0, 0, 0, 1, 1}, {2, 0, 0, 0, 1, 1}, {3, 0, 0, 0, 1, 1}});
  pointAt(st::CenterOf(form));
  EXPECT_FALSE(list().OnMouseEnter()) << "three rows fit; nothing to grow";
  Seats({{1, 0, 0, 0, 1, 1}, {2, 0, 0, 0, 1, 1}, {3, 0, 0, 0, 1, 1}, {4, 0, 0, 0, 1, 1}});
  // Four guards are enough to grow, so only the pointer, 5 px left of the form, can be the reason
  // for the refusal.
  pointAt(POINT{form->GetRect().left - 5, form->GetRect().top});
  EXPECT_FALSE(list().OnMouseEnter()) << "the pointer is beside the panel";

  list().Relayout();
  EXPECT_EQ(form->GetRect().top, ranks->GetRect().top + 147);
  EXPECT_EQ(height(), 104);
  pointAt(st::CenterOf(form));
  ASSERT_TRUE(list().OnMouseEnter());
  EXPECT_TRUE(list().IsHovering() && timerOn());
  // The ticks are delivered by hand; the first one inside must not grow the panel yet.
  list().OnTimer(1025);
  EXPECT_FALSE(list().IsExpanded());
  list().OnTimer(1025);
  EXPECT_TRUE(list().IsExpanded());
  EXPECT_EQ(height(), 174);
  // The top stays where it was, so the 70 px from 104 to 174 are added at the bottom.
  EXPECT_EQ(form->GetRect().top, ranks->GetRect().top + 147);

  pointAt(POINT{0, 0});
  list().OnTimer(1025);
  EXPECT_TRUE(list().IsExpanded()) << "one tick outside is not yet leaving";
  list().OnTimer(1025);
  // The second tick outside ends it all: the panel shrinks, hovering is over and the timer is
  // stopped.
  EXPECT_FALSE(list().IsExpanded() || list().IsHovering() || timerOn());
  EXPECT_EQ(height(), 104);

  // A guest never sees the rank panel: the guards take its place at their large height.
  me_.m_bGuest = 1;
  list().Relayout();
  EXPECT_EQ(form->GetRect().top, ranks->GetRect().top + 1);
  // The large height comes from the layout alone here, with no hover under way.
  EXPECT_EQ(height(), 174);
}

}  // namespace
