// The broadcast banner's parts: the horn-text parser, the segments of each kind, and the queue's
// hold, scroll and hand-over rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "orvanta/app/core/AppUtil.h"
#include "orvanta/gifts/BannerNotices.h"
#include "orvanta/gifts/BroadcastInfo.h"
#include "orvanta/gifts/GiftMessageHandlers.h"
#include "orvanta/gifts/effects/BannerQueue.h"
#include "orvanta/gifts/effects/BroadcastItem.h"
#include "orvanta/gifts/effects/EffectPlayWnd.h"
#include "orvanta/gifts/effects/HornTextParser.h"
#include "platform/win/clock.h"
#include "platform/win/window.h"
#include "testing/room_fixture.h"

namespace {

std::string Ansi(const char16_t* text) {
  return WideToAnsi(CString(text));
}

BroadcastInfo Horn(uint32_t kind, const std::string& text) {
  BroadcastInfo info;
  info.dwKind = kind;
  std::memcpy(info.szText, text.data(), std::min(text.size(), sizeof info.szText));
  return info;
}

struct Shown {
  std::string text;
  uint32_t colour;
  bool operator==(const Shown&) const = default;
};

std::vector<Shown> Texts(const BroadcastItem& item) {
  std::vector<Shown> out;
  for (const BannerSegment& s : item.segments)
    if (s.type == BannerSegment::kText) out.push_back({s.text, s.colour});
  return out;
}

TEST(HornTexts, KeepTheTaggedTextWithItsColoursAndLink) {
  BroadcastItem channel(
      Horn(BroadcastInfo::kChannelText, Ansi(u"一[channelid=123]二[font=FF0000]三[/font]四[/channelid]五")));
  ASSERT_TRUE(channel.Build());
  EXPECT_EQ(channel.linkKind, BroadcastItem::kChannelLink);
  EXPECT_EQ(channel.linkValue, 123u);
  EXPECT_EQ(Texts(channel), (std::vector<Shown>{{Ansi(u"二"), BannerSegment::kLilac},
                                                {Ansi(u"三"), 0xFFFF0000},
                                                {Ansi(u"四"), BannerSegment::kLilac}}));

  BroadcastItem game(Horn(BroadcastInfo::kGameText, "[gameid=7]play[/gameid]"));
  ASSERT_TRUE(game.Build());
  EXPECT_EQ(game.linkKind, BroadcastItem::kGameLink);
  EXPECT_EQ(game.linkValue, 7u);
  EXPECT_EQ(Texts(game), (std::vector<Shown>{{"play", BannerSegment::kLilac}}));

  // A channel beyond 2^31 links where it says.
  BroadcastItem far(Horn(BroadcastInfo::kChannelText, "[channelid=3000000000]go[/channelid]"));
  ASSERT_TRUE(far.Build());
  EXPECT_EQ(far.linkValue, 3000000000u);
}

TEST(HornTexts, ThatLackATagOrAreTooLongAreDropped) {
  const std::string tooLong = "[gameid=7]" + std::string(495, 'a') + "[/gameid]";  // 514 bytes
  struct Case {
    uint32_t kind;
    std::string text;
  } cases[] = {
      {BroadcastInfo::kChannelText, "[channelid=5]no font end [font=00FF00]green[/channelid]"},
      {BroadcastInfo::kChannelText, "[channelid=5 no bracket[/channelid]"},
      {BroadcastInfo::kChannelText, "[channelid=5]no closing tag"},
      {BroadcastInfo::kChannelText, "[gameid=5]the other tag[/gameid]"},
      {BroadcastInfo::kChannelText, "[channelid=5][font=00FF00 no bracket[/font][/channelid]"},
      {BroadcastInfo::kGameText, tooLong},
      {12, "[channelid=5]a kind never shown[/channelid]"},
  };
  for (const Case& c : cases) {
    BroadcastItem item(Horn(c.kind, c.text));
    EXPECT_FALSE(item.Build()) << c.text;
  }
  // 511 bytes still fit.
  BroadcastItem longest(Horn(BroadcastInfo::kGameText, "[gameid=7]" + std::string(492, 'a') + "[/gameid]"));
  EXPECT_TRUE(longest.Build());
  EXPECT_FALSE(CHornTextParser::Parse(std::string(600, 'a').c_str(), 600, u"gameid"));
}

TEST(BannerSegments, FollowTheKindOfTheRecord) {
  BroadcastInfo gift;
  gift.dwKind = BroadcastInfo::kGift;
  BroadcastInfo::CopyName(gift.szName, "abcdefghijklmnopqrst");  // 20 letters
  BroadcastInfo::CopyName(gift.szPerformerName, "Star");
  gift.dwItemCount = 9;
  gift.dwItemId = 12;
  gift.nChannelId = 5000000000ull;  // beyond 32 bits
  gift.dwWealthLevel = 0;
  gift.dwWealthStar = 3;
  BroadcastItem g(gift);
  ASSERT_TRUE(g.Build());
  ASSERT_FALSE(g.segments.empty());
  EXPECT_EQ(g.segments[0].type, BannerSegment::kText);  // wealth level 0: no badge
  EXPECT_EQ(Texts(g), (std::vector<Shown>{{Ansi(u"abcdefghijklmnop\u2026"), BannerSegment::kYellow},
                                          {Ansi(u"送给了"), BannerSegment::kLilac},
                                          {"Star", BannerSegment::kYellow},
                                          {Ansi(u"9个"), BannerSegment::kLilac},
                                          {Ansi(u"－－频道ID: "), BannerSegment::kLilac},
                                          {"(5000000000)", BannerSegment::kYellow}}));
  EXPECT_EQ(g.segments[4].type, BannerSegment::kPicture);  // the item's icon, 25 x 25 even unloaded
  EXPECT_EQ(g.segments[4].pictureWidth, 25u);
  EXPECT_EQ(g.linkKind, BroadcastItem::kChannelLink);

  gift.dwWealthLevel = 4;
  gift.dwItemId = 0;  // no picture
  BroadcastItem badge(gift);
  ASSERT_TRUE(badge.Build());
  EXPECT_EQ(badge.segments[0].type, BannerSegment::kWealthBadge);
  for (const BannerSegment& s : badge.segments) EXPECT_NE(s.type, BannerSegment::kPicture);

  BroadcastInfo packet;
  packet.dwKind = BroadcastInfo::kBigRedPacket;
  BroadcastInfo::CopyName(packet.szName, "Rich");
  packet.nChannelId = 321;
  BroadcastItem p(packet);
  ASSERT_TRUE(p.Build());
  EXPECT_EQ(p.linkValue, 321u);
  EXPECT_EQ(Texts(p)[2], (Shown{Ansi(u"(321频道)"), BannerSegment::kMagenta}));

  BroadcastInfo guard;
  guard.dwKind = BroadcastInfo::kGuardOpening;
  BroadcastInfo::CopyName(guard.szPerformerName, "Star");  // no sender name: no segment for it
  BroadcastItem w(guard);
  ASSERT_TRUE(w.Build());
  EXPECT_EQ(Texts(w).front(), (Shown{Ansi(u"守护了主播 "), BannerSegment::kLilac}));
  EXPECT_EQ(Texts(w).back().colour, BannerSegment::kPink);
}

TEST(BannerQueue, HoldsFewerTicksTheLongerTheQueue) {
  struct Case {
    size_t queued;
    int32_t hold;
  } cases[] = {{1, 58}, {2, 56}, {20, 20}, {25, 20}, {100000, 20}};
  for (const Case& c : cases) EXPECT_EQ(CBannerQueue::HoldTicks(c.queued), c.hold) << c.queued;
}

TEST(BannerQueue, ScrollsThreePixelsUntilTheEndPassesTheCentreThenSpeedsUp) {
  // Centre 250: 3 px while the end is at or right of 500, then 1 px more per 10 px and per 10 items.
  struct Case {
    int end;
    size_t queued;
    int32_t step;
  } cases[] = {{800, 1, 3}, {500, 1, 3}, {499, 1, 4}, {490, 1, 5}, {400, 1, 14}, {400, 3, 16}, {100, 1, 44}};
  for (const Case& c : cases) EXPECT_EQ(CBannerQueue::ScrollStep(250, c.end, c.queued), c.step) << c.end;
}

BroadcastItem Wide(int width) {
  BroadcastItem item(BroadcastInfo{});
  item.contentWidth = width;
  return item;
}

TEST(BannerQueue, StandsAtTheLeftEdgeThenScrollsOutAndHandsOver) {
  const CBannerQueue::Geometry g{0, 500, 553};  // control 0..500, start box 53 px right of it
  CBannerQueue queue;
  EXPECT_EQ(queue.Advance(g, false), CBannerQueue::Step::kEmpty);
  EXPECT_TRUE(queue.Push(Wide(900)));
  queue.Start();
  EXPECT_FALSE(queue.Push(Wide(100)));  // waits behind
  EXPECT_EQ(queue.Advance(g, false), CBannerQueue::Step::kRedraw);
  EXPECT_EQ(queue.Offset(), -553);          // the content starts at the control's left edge
  EXPECT_EQ(queue.Front()->holdTicks, 58);  // set when it started, with one item queued
  int redraws = 0;
  for (int tick = 2; tick < 58; ++tick) redraws += queue.Advance(g, false) == CBannerQueue::Step::kRedraw;
  EXPECT_EQ(queue.Offset(), -553);
  EXPECT_EQ(redraws, 19);  // every third tick: the badge animates
  // Hovering freezes even the count.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(queue.Advance(g, true), CBannerQueue::Step::kFrozen);
  EXPECT_EQ(queue.Tick(), 57);
  // End 900 px right of the edge: 3 px a tick until it passes 500, then faster.
  std::vector<int> steps;
  int before = queue.Offset();
  CBannerQueue::Step step;
  while ((step = queue.Advance(g, false)) == CBannerQueue::Step::kScrolled) {
    steps.push_back(before - queue.Offset());
    before = queue.Offset();
  }
  ASSERT_GT(steps.size(), 140u);
  EXPECT_EQ(steps[0], 3);
  EXPECT_EQ(steps[133], 3);  // end 900 - 3 * 133 = 501
  EXPECT_EQ(steps[134], 5);  // 498: past centre + 250, two queued
  EXPECT_GT(steps.back(), 40);
  EXPECT_EQ(step, CBannerQueue::Step::kNext);
  EXPECT_EQ(queue.Size(), 1u);
  EXPECT_EQ(queue.Tick(), 0);
  EXPECT_EQ(queue.Offset(), 0);
  EXPECT_EQ(queue.Front()->holdTicks, 58);
  // A short banner speeds up from its first scrolling tick.
  for (int tick = 1; tick < 58; ++tick) queue.Advance(g, false);
  const int held = queue.Offset();
  EXPECT_EQ(queue.Advance(g, false), CBannerQueue::Step::kScrolled);
  EXPECT_EQ(held - queue.Offset(), (10 + 250 + 250 - 100) / 10 + 3);
  while ((step = queue.Advance(g, false)) == CBannerQueue::Step::kScrolled) {
  }
  EXPECT_EQ(step, CBannerQueue::Step::kFinished);
  EXPECT_TRUE(queue.Empty());
}

// The banner player in the room's real overlay: a horn shows on "礼物特效", stands, scrolls, stops
// under the mouse and leads the host to its channel when clicked.
class BannerOverlay : public orvanta_test::RoomFixture {
 protected:
  void Horn(const std::u16string& text, const char* extra = "") {
    KChannelMsg::NotifyHornToChannel horn;
    horn.set_json(std::string("{\"type\":1,") + extra + "\"txt\":\"" + WideToAnsi(CString(text)) + "\"}");
    OnNotifyHorn(horn);
  }
  CBroadcastEffectObj& Banner() { return g_pEffectPlayWnd->GetBroadcastPlayer(); }
  // The overlay lies on the room's top-left corner: the same client coordinates.
  void PointAt(int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd(), &p);
    platform::SetCursorPosition(p);
  }
  LRESULT Click() {
    return ::SendMessageW(g_pEffectPlayWnd->GetSafeHwnd(), WM_SKL_CLICK,
                          reinterpret_cast<WPARAM>(Banner().GetControl()), 0);
  }
  std::vector<uint32_t> HostCodes() const {
    std::vector<uint32_t> codes;
    for (const auto& r : host_.records)
      if (r.size() == 10 && r[0] == 1 && r[1] == 0)
        codes.insert(codes.end(), {r[2] | r[3] << 8u | r[4] << 16u | static_cast<uint32_t>(r[5]) << 24u,
                                   r[6] | r[7] << 8u | r[8] << 16u | static_cast<uint32_t>(r[9]) << 24u});
    return codes;
  }
};

TEST_F(BannerOverlay, AHornShowsOverTheRoomAndItsClickGoesToTheChannel) {
  PointAt(-100, -100);
  Horn(u"[channelid=123]快来看看[font=FF0000]精彩表演[/font]吧[/channelid]");
  ASSERT_TRUE(g_pEffectPlayWnd && g_pEffectPlayWnd->GetSafeHwnd());
  WCHAR title[32] = {};
  GetWindowTextW(g_pEffectPlayWnd->GetSafeHwnd(), title, 32);
  EXPECT_EQ(std::u16string(title), u"礼物特效");
  ASSERT_NE(Banner().GetControl(), nullptr);
  EXPECT_TRUE(IsWindowVisible(g_pEffectPlayWnd->GetSafeHwnd()));
  EXPECT_TRUE(Banner().GetForm()->IsVisible());
  ASSERT_EQ(Banner().Queue().Size(), 1u);
  EXPECT_GT(Banner().Queue().Front()->contentWidth, 60);

  const RECT control = Banner().GetControl()->GetRect();
  Run(80);  // the first tick brings the text to the control's left edge
  const int x0 = control.left;
  EXPECT_EQ(Banner().HitTest(), -1);
  PointAt(x0 + 5, (control.top + control.bottom) / 2);
  EXPECT_EQ(Banner().HitTest(), 1);
  // Resting on it: nothing moves, even past the hold.
  const int32_t tick = Banner().Queue().Tick();
  Run(5000);
  EXPECT_EQ(Banner().Queue().Tick(), tick);
  EXPECT_EQ(Click(), 0);
  EXPECT_EQ(HostCodes(), (std::vector<uint32_t>{18, 123}));
  // Leaving lets it go on, and it scrolls out and the overlay goes.
  PointAt(-100, -100);
  Run(70 * 60);
  EXPECT_LT(Banner().Queue().Offset(), control.left - (control.right + 53));
  Run(70 * 400);
  EXPECT_TRUE(Banner().Queue().Empty());
  EXPECT_FALSE(Banner().GetForm()->IsVisible());
  EXPECT_FALSE(IsWindowVisible(g_pEffectPlayWnd->GetSafeHwnd()));
}

// A banner scrolling out has its head left of the control, over the trumpet: resting there holds it.
TEST_F(BannerOverlay, RestingOnTheTrumpetHoldsABannerScrollingOut) {
  PointAt(-100, -100);
  std::u16string text = u"[channelid=123]";
  for (int i = 0; i < 9; ++i) text += u"精彩表演";
  Horn(text + u"[/channelid]");
  ASSERT_TRUE(g_pEffectPlayWnd && g_pEffectPlayWnd->GetSafeHwnd());
  ASSERT_EQ(Banner().Queue().Size(), 1u);
  const RECT control = Banner().GetControl()->GetRect();
  const int width = Banner().Queue().Front()->contentWidth;
  ASSERT_GT(width, 200);
  auto left = [&] { return control.right + 53 + Banner().Queue().Offset(); };
  for (int i = 0; i < 1000 && left() > control.left - 20; ++i)
    Banner().OnTimer(CBroadcastEffectObj::kTimerId);
  ASSERT_LE(left(), control.left - 20);
  ASSERT_GT(left() + width, control.left + 20);
  PointAt(control.left - 10, (control.top + control.bottom) / 2);
  EXPECT_NE(Banner().HitTest(), -1);
  const int32_t offset = Banner().Queue().Offset();
  for (int i = 0; i < 20; ++i) Banner().OnTimer(CBroadcastEffectObj::kTimerId);
  EXPECT_EQ(Banner().Queue().Offset(), offset);
  PointAt(-100, -100);
  Banner().OnTimer(CBroadcastEffectObj::kTimerId);
  EXPECT_LT(Banner().Queue().Offset(), offset);
}

TEST_F(BannerOverlay, GameLinksOpenTheGameAndChannelZeroGoesNowhere) {
  Horn(u"[gameid=7]赛车开始了[/gameid]");
  ASSERT_TRUE(g_pEffectPlayWnd && g_pEffectPlayWnd->GetSafeHwnd());
  BroadcastInfo gift;
  gift.dwKind = BroadcastInfo::kGift;
  BroadcastInfo::CopyName(gift.szName, "Fan");
  gift.dwItemCount = 1;
  GiftMessageHandlers().AddBroadcast(gift);  // channel 0
  BroadcastInfo other;
  other.dwKind = 12;
  GiftMessageHandlers().AddBroadcast(other);  // never shown
  ASSERT_EQ(Banner().Queue().Size(), 2u);
  const RECT control = Banner().GetControl()->GetRect();
  Run(80);
  PointAt(control.left + 3, (control.top + control.bottom) / 2);
  EXPECT_EQ(Click(), 0);
  EXPECT_EQ(HostCodes(), (std::vector<uint32_t>{17, 7}));
  // A click beside the text takes the click but sends nothing.
  PointAt(control.right - 3, (control.top + control.bottom) / 2);
  EXPECT_EQ(Banner().HitTest(), -1);
  EXPECT_EQ(Click(), 0);
  EXPECT_EQ(HostCodes().size(), 2u);
  // The gift banner next, with no channel: its click sends nothing.
  PointAt(-100, -100);
  while (Banner().Queue().Size() == 2) Run(70);
  Run(80);
  PointAt(control.left + 3, (control.top + control.bottom) / 2);
  EXPECT_EQ(Click(), 0);
  EXPECT_EQ(HostCodes().size(), 2u);
}

}  // namespace
