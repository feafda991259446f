// The windows around a grab: the result with its visit countdown, the detail list, the pending
// winnings the host is told about, the room's close question, and the packet-type chooser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/DrawHelpers.h"
#include "orvanta/gifts/redpackets/QiangBonusResultWnd.h"
#include "orvanta/gifts/redpackets/RedPacketTexts.h"
#include "orvanta/gifts/redpackets/VideoBonusDelayWnd.h"
#include "orvanta/gifts/redpackets/VideoBonusDetailWnd.h"
#include "orvanta/gifts/redpackets/VideoBonusWnd.h"
#include "orvanta/gifts/redpackets/VideoThrowBonusWnd.h"
#include "orvanta/gifts/redpackets/tests/RedPacketFixture.h"
#include "platform/skin/skl_controls.h"
#include "platform/skin/skl_lists.h"
#include "platform/skin/skl_test_api.h"

namespace {

namespace st = skl::testing;
using KChannelMsg::RtnGetChannelRedPacket20160527;
using orvanta_test::DrainMessages;

// Drives the grab windows from the server's side: a test delivers a message, reads the window's
// controls by their captions, clicks by control pointer and moves the clock with Tick. The windows
// are reached through their globals, which turn null when a window closes. Host records pile up
// during a test, so later checks count the earlier records too.
class BonusWindows : public orvanta_test::RedPacketFixture {
 protected:
  // An answer for the user's own grab: robid is the room user, and 20002 is the packet's sender,
  // whose head picture the result asks for. Id 77 is what the detail request must carry later.
  // With the default rtncode of 0 the result counts as won.
  RtnGetChannelRedPacket20160527 Grabbed(uint64_t channel, uint32_t coin, uint32_t rtncode = 0,
                                         uint32_t flag = 0) {
    RtnGetChannelRedPacket20160527 m;
    m.set_msg(eRtnGetChannelRedPacket20160527);
    m.set_robid(kRoomUser);
    m.set_id(77);
    m.set_userid(20002);
    m.set_name("小明");
    m.set_channelid(channel);
    m.set_coin(coin);
    m.set_rtncode(rtncode);
    m.set_flag(flag);
    return m;
  }
  std::u16string Text(CWnd* window, const char16_t* caption) {
    auto* c = dynamic_cast<CSKLTextControlCom*>(st::Find(window->GetSafeHwnd(), caption));
    return c ? std::u16string(c->GetText()) : u"<none>";
  }
  // A missing control counts as hidden, so a false answer does not prove that the caption exists.
  bool Visible(CWnd* window, const char16_t* caption) {
    CSkinObjResBaseCom* c = st::Find(window->GetSafeHwnd(), caption);
    return c && c->IsVisible();
  }
  // The control's pointer goes straight to the window as WM_SKL_CLICK, without mouse positions or
  // hit testing. The queue is drained afterwards, so what the click posted has happened before the
  // next check.
  void Click(CWnd* window, const char16_t* caption) {
    ::SendMessageW(window->GetSafeHwnd(), WM_SKL_CLICK,
                   reinterpret_cast<WPARAM>(st::Find(window->GetSafeHwnd(), caption)), 0);
    DrainMessages();
  }
  void Pending(uint32_t coin, uint32_t seconds) {
    KChannelMsg::NotifyUserRedPacketTimePro m;
    m.set_msg(eNotifyUserRedPacketTimePro);
    m.set_userid(kRoomUser);
    m.set_coin(coin);
    m.set_time(seconds);
    Deliver(m);
  }
  std::vector<uint32_t> PendingCounts() {
    std::vector<uint32_t> counts;
    // After the two bytes of the kind comes the count, low byte first: 11 00 02 00 00 00 reads as
    // 2.
    for (const Bytes& r : HostRecords(17)) counts.push_back(r[2] | (r[3] << 8) | (r[4] << 16) | (r[5] << 24));
    return counts;
  }
};

TEST_F(BonusWindows, AGrabInAnotherChannelCountsDownAndThenAsksTheHostToGoThereEverySecond) {
  // The number needs more than 32 bits: its high word is 1 and its low word 5. The visit record
  // below carries the low word, hence {18, 5}.
  const uint64_t elsewhere = 0x100000005ull;
  Deliver(Grabbed(elsewhere, 1200));
  CQiangBonusResultWnd* result = g_pQiangBonusResultWnd;
  ASSERT_NE(result, nullptr);
  RECT roomRect{}, own{};
  room_->GetWindowRect(&roomRect);
  result->GetWindowRect(&own);
  EXPECT_EQ(own.left - roomRect.left, 395);
  EXPECT_EQ(own.top - roomRect.top, 240);
  EXPECT_EQ(Text(result, u"Button61"), u"飞到红包频道");
  EXPECT_EQ(Text(result, u"Static_Delay"), u"5");
  // Coins are hundredths: 1200 shows as "12" without decimals, while 1234 in the next test shows
  // as "12.34".
  EXPECT_EQ(Text(result, u"Static_Coins"), u"12");
  EXPECT_EQ(Text(result, u"Static78"), u"小明");
  EXPECT_EQ(HostRecords(4), std::vector<Bytes>{Record(4, {20002})}) << "the sender's head picture";
  // Four one-second steps take the label from 5 to 1. The extra 100 ms is needed because a timer
  // fires once its interval is exceeded, not when it is reached.
  Tick(4100);
  EXPECT_TRUE(HostRecords(1).empty());
  EXPECT_EQ(Text(result, u"Static_Delay"), u"1");
  // The clock now stands at 6.1 s: the fifth step ends the countdown with the first visit, and the
  // sixth repeats it. The click below adds a third record at once, without waiting for the timer.
  Tick(2000);
  EXPECT_EQ(HostRecords(1), (std::vector<Bytes>{Record(1, {18, 5}), Record(1, {18, 5})}));
  Click(result, u"Button61");
  EXPECT_EQ(HostRecords(1).size(), 3u);
  EXPECT_NE(g_pQiangBonusResultWnd, nullptr) << "the visit keeps the window";
}

TEST_F(BonusWindows, AGrabHereOffersToSendOneAndAFansRefusalOnlyExplains) {
  ShowVideoThrowBonusWnd(room_, 0);
  // The level is static and outlives the window, so a value left by an earlier test would change
  // the refusal text below. Setting 0 brings back the state before an answer.
  g_pVideoThrowBonusWnd->OnFansLevel(0);  // no level known
  g_pVideoThrowBonusWnd->DestroyWindow();
  auto here = Grabbed(kRoomChannel, 1234, 0, 2);
  Deliver(here);
  CQiangBonusResultWnd* result = g_pQiangBonusResultWnd;
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(Text(result, u"Button61"), u"我要发红包");
  EXPECT_FALSE(Visible(result, u"Static_Delay"));
  EXPECT_EQ(Text(result, u"Static_Coins"), u"12.34");

  // The code is 0x107, not a plain 7, so the refusal has to be recognised with the higher bit set
  // as well.
  auto refused = Grabbed(kRoomChannel, 0, 7 | 0x100, 2);
  Deliver(refused);
  // The same window pointer is used after the second answer: an open result is refilled in place,
  // so controls shown by the earlier grab must be hidden again.
  EXPECT_FALSE(Visible(result, u"Button61"));
  EXPECT_TRUE(Visible(result, u"Button_FansNoGet"));
  EXPECT_TRUE(Visible(result, u"Static_NotGet"));
  EXPECT_EQ(Text(result, u"Static_NotGet"), u"粉丝才能抢红包哟！") << "no level is known yet";
  ::SendMessageW(result->GetSafeHwnd(), WM_SKL_CLICK, reinterpret_cast<WPARAM>(result->GetActionButton()), 0);
  EXPECT_EQ(g_pVideoThrowBonusWnd, nullptr) << "a refused fans packet's button does nothing";

  // A won answer after a refusal has to bring the send button back on the same window. Its click
  // then closes the result, unlike the visit button in the test above.
  Deliver(here);
  Click(result, u"Button61");
  ASSERT_NE(g_pVideoThrowBonusWnd, nullptr);
  EXPECT_EQ(g_pVideoThrowBonusWnd->GetKind(), 2u) << "the packet's flag";
  EXPECT_EQ(g_pQiangBonusResultWnd, nullptr);
  g_pVideoThrowBonusWnd->OnFansLevel(5);
  g_pVideoThrowBonusWnd->DestroyWindow();
  // The old pointer is dead since the click closed its window, so the text is read through the
  // global. The level 5 comes from the static value, as the send window that received it is
  // already destroyed.
  Deliver(refused);
  EXPECT_EQ(Text(g_pQiangBonusResultWnd, u"Static_NotGet"), u"5级粉丝才能抢红包哟！");
}

TEST_F(BonusWindows, WonGiftsAreCountedByNameAndNothingWonShowsTheLostText) {
  // No coins but three of gift 24: gifts alone make the grab a win, so the won text stays visible
  // beside an amount of "0". The answer with code 4 further down has neither and turns the window
  // to the lost text.
  auto gifts = Grabbed(kRoomChannel, 0);
  gifts.set_packagenum(3);
  gifts.set_packageid(24);
  Deliver(gifts);
  CQiangBonusResultWnd* result = g_pQiangBonusResultWnd;
  EXPECT_TRUE(Visible(result, u"Static_Get"));
  EXPECT_EQ(Text(result, u"Static_Coins"), u"0");
  EXPECT_EQ(Text(result, u"Static_3"), u"3 个水晶 ");
  Deliver(Grabbed(kRoomChannel, 0, 4));
  EXPECT_FALSE(Visible(result, u"Static_Get"));
  EXPECT_TRUE(Visible(result, u"Static_NotGet"));

  // Id 1 stands for an id without a name of its own and gets the general mystery-gift name.
  const std::pair<uint32_t, const char16_t*> names[] = {{24, u"个水晶"}, {70, u"个雪糕"}, {1, u"个神秘礼物"}};
  for (auto [id, name] : names) EXPECT_EQ(GetRedPacketGiftName(id).str(), name);
  // The zero count leaves gift 24 out altogether, so the text holds just the two of the named
  // gift. The trailing space belongs to the result.
  EXPECT_EQ(WonItemsText(0, 24, 2, u"个玫瑰", 9).str(), u"2 个玫瑰 ");
  // The hundredths keep their leading zero: 1205 must read 12.05, not 12.5.
  EXPECT_EQ(PendingRowText(30, 1205).str(), u"       恭喜您！将在30秒后获得 12.05Pemba币");
}

TEST_F(BonusWindows, TheDetailListsEveryGrabberInOrderAndRefreshAsksAgain) {
  Deliver(Grabbed(kRoomChannel, 100));
  Click(g_pQiangBonusResultWnd, u"Static_Detail");
  ASSERT_NE(g_pVideoBonusDetailWnd, nullptr);
  // The detail window asks for its list by the packet id of the grab, the 77 set in Grabbed.
  EXPECT_EQ(Request<KChannelMsg::ReqChannelRedPacketDetail20160204>(eReqChannelRedPacketDetail20160204).id(),
            77u);

  KChannelMsg::RtnChannelRedPacketDetail detail;
  detail.set_msg(eRtnChannelRedPacketDetail);
  detail.set_num(12);
  // Row i gets i * 101 coins, so the amounts differ and the twelfth is 1212, shown as 12.12. The
  // luck mark is set for i = 4 alone, which is list index 3.
  for (uint32_t i = 1; i <= 12; ++i) {
    auto* r = detail.add_array();
    r->set_name("用户" + std::to_string(i));
    r->set_coin(i * 101);
    r->set_luck(i == 4 ? 1 : 0);
  }
  Deliver(detail);
  CSKLScrollContainerCom* list = g_pVideoBonusDetailWnd->GetList();
  ASSERT_EQ(list->GetItemCount(), 12);
  for (int i = 0; i < 12; ++i) {
    CSkinObjResBaseCom* row = list->GetItem(i);
    // Captions repeat from row to row, so the lookup starts at the row; a search through the whole
    // window could not tell the rows apart.
    auto* name =
        dynamic_cast<CSKLTextControlCom*>(row->GetObjectByCaption(SKL_TYPE_STATIC, u"Static81-Copy", 0));
    // Digits have the same code in char and char16_t, so the number can be widened one character
    // at a time.
    const std::string number = std::to_string(i + 1);
    EXPECT_EQ(std::u16string(name->GetText()), u"用户" + std::u16string(number.begin(), number.end()));
    EXPECT_EQ(row->GetObjectByCaption(SKL_TYPE_STATIC, u"Static82", 0)->IsVisible() != 0, i == 3);
  }
  auto* amount = dynamic_cast<CSKLTextControlCom*>(
      list->GetItem(11)->GetObjectByCaption(SKL_TYPE_STATIC, u"Static80", 0));
  EXPECT_EQ(std::u16string(amount->GetText()), u"12.12Pemba币");
  EXPECT_EQ(Text(g_pVideoBonusDetailWnd, u"Static_People"), u"12");
  Click(g_pVideoBonusDetailWnd, u"Button_Refresh");
  // The first request stays among those received, so waiting for a second one is what proves that
  // Refresh asked again.
  EXPECT_EQ(
      Request<KChannelMsg::ReqChannelRedPacketDetail20160204>(eReqChannelRedPacketDetail20160204, 2).id(),
      77u);
}

TEST_F(BonusWindows, PendingWinningsCountDownAndTheHostAlwaysKnowsHowManyRemain) {
  Pending(3000, 30);
  Pending(1050, 10);
  ASSERT_NE(g_pVideoBonusDelayWnd, nullptr);
  RECT roomRect{}, own{};
  room_->GetWindowRect(&roomRect);
  g_pVideoBonusDelayWnd->GetWindowRect(&own);
  EXPECT_EQ(own.left - roomRect.left, 390);
  EXPECT_EQ(own.top - roomRect.top, 158);
  EXPECT_EQ(g_pVideoBonusDelayWnd->GetRowCount(), 2);
  // Each arrival tells the host the new total: 1 after the first winning, 2 after the second.
  EXPECT_EQ(PendingCounts(), (std::vector<uint32_t>{1, 2}));
  Tick(1100);
  auto* row = dynamic_cast<CSKLTextControlCom*>(g_pVideoBonusDelayWnd->Pending()[1].row);
  EXPECT_EQ(std::u16string(row->GetText()), u"       恭喜您！将在9秒后获得 10.50Pemba币");
  // At 10.1 s the ten-second row has ended and the thirty-second one is left.
  Tick(9000);
  EXPECT_EQ(g_pVideoBonusDelayWnd->GetRowCount(), 1);
  EXPECT_EQ(PendingCounts(), (std::vector<uint32_t>{1, 2}));  // a row that ends alone tells nothing
  // At 30.1 s the last row ends, which closes the window and sends the host a count of 0.
  Tick(20000);
  EXPECT_EQ(g_pVideoBonusDelayWnd, nullptr);
  EXPECT_EQ(PendingCounts(), (std::vector<uint32_t>{1, 2, 0}));

  Pending(500, 0);  // due now: no row, nothing left open
  EXPECT_EQ(g_pVideoBonusDelayWnd, nullptr);
  EXPECT_EQ(PendingCounts().back(), 0u);
}

// A window that is not layered shows a transparent pixel as black: the grab result, a red card,
// is painted to its very corners.
TEST_F(BonusWindows, TheGrabResultIsPaintedToItsCorners) {
  Deliver(Grabbed(kRoomChannel, 1234, 0, 2));
  ASSERT_NE(g_pQiangBonusResultWnd, nullptr);
  const HWND window = g_pQiangBonusResultWnd->GetSafeHwnd();
  RECT client{};
  ::GetClientRect(window, &client);
  const int w = client.right, h = client.bottom;
  // The layers are drawn into a 32-bit bitmap of the test's own, because the alpha of a pixel can
  // be read there. It is cleared first, so a pixel that no layer paints keeps alpha 0 and fails
  // the check.
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP dib = CreateDib32(dc, w, h, &bits);
  HGDIOBJ old = SelectObject(dc, dib);
  std::memset(bits, 0, static_cast<size_t>(w) * h * 4);
  // Background first, then foreground, so the corners are judged on the two layers together.
  for (const char16_t* layer : {u"UIForm_BG", u"UIForm_FG"}) {
    CSkinObjResBaseCom* form = st::Find(window, layer);
    ASSERT_NE(form, nullptr);
    const RECT r = form->GetRect();
    form->DrawCurrentLayerEx(dc, &r, nullptr);
  }
  // The top byte of a pixel is its alpha. All four corners are read, so it makes no difference
  // whether the bitmap's rows run from the top or from the bottom.
  const auto* pixels = static_cast<const uint32_t*>(bits);
  for (const auto [x, y] :
       {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}})
    EXPECT_EQ(pixels[y * w + x] >> 24, 0xFFu) << "corner " << x << "," << y;
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);
}

// The rows stand from the bottom of the box up: the box is as tall as its rows, so no empty red
// band stands above them, and it never grows past the skin's height.
TEST_F(BonusWindows, ThePendingBoxIsAsTallAsItsRowsUpToTheSkinsHeight) {
  auto height = [] {
    RECT r{};
    g_pVideoBonusDelayWnd->GetWindowRect(&r);
    return r.bottom - r.top;
  };
  auto rowsFill = [] {
    // Every row inside the client area, the first at its bottom edge.
    RECT client{};
    ::GetClientRect(g_pVideoBonusDelayWnd->GetSafeHwnd(), &client);
    const RECT first = g_pVideoBonusDelayWnd->Pending()[0].row->GetRect();
    return first.bottom <= client.bottom && client.bottom - first.bottom <= 4;
  };
  Pending(800, 4);
  ASSERT_NE(g_pVideoBonusDelayWnd, nullptr);
  const LONG one = height();
  EXPECT_LE(one, 32) << "one row of 24 px and the list's margins";
  EXPECT_TRUE(rowsFill());
  Pending(500, 2);
  const LONG two = height();
  // Doubling the height counts the 4 px of margins twice, so they come off once, and 1 px of
  // spacing is added. With one row at 28 px, two rows need 2 * 28 - 4 + 1 = 53.
  EXPECT_EQ(two, 2 * one - 4 + 1) << "a second row and its spacing";
  const RECT top = g_pVideoBonusDelayWnd->Pending()[1].row->GetRect();
  EXPECT_GE(top.top, 0) << "the newer row shows above the older one";
  // Seven rows of 24 px need far more than 80 px, so the box stops growing here.
  for (int i = 0; i < 5; ++i) Pending(100, 30);
  EXPECT_EQ(height(), 80) << "the skin's height at most; more rows scroll";
  RECT placed{}, roomRect{};
  g_pVideoBonusDelayWnd->GetWindowRect(&placed);
  room_->GetWindowRect(&roomRect);
  EXPECT_EQ(placed.top - roomRect.top, 158) << "the top stays where it was placed";
  // The rows of 4 s and 2 s are gone. The five left would still need over 120 px, so the height
  // must not shrink.
  Tick(5000);  // the first two rows end
  EXPECT_EQ(g_pVideoBonusDelayWnd->GetRowCount(), 5);
  EXPECT_EQ(height(), 80);
}

// The user's own money: past the ceiling no winning is dropped, each joins the row due next at or
// after it (or the latest row, which then waits as long), and the host hears the true count.
TEST_F(BonusWindows, AFloodOfPendingWinningsHidesNoneAndTellsTheTrueCount) {
  const uint32_t ceiling = CVideoBonusDelayWnd::kMaxPending, sent = 3 * ceiling;
  uint64_t total = 0;
  for (uint32_t coin = 1; coin <= sent; ++coin) {
    // The first round fills the rows with distinct times, and the next two rounds hit the same
    // times exactly: coins 1, 101 and 201 all fall due at 11 s and share a row.
    Pending(coin, 10 + coin % ceiling);  // 100 rows of 10-109 s; the later winnings join them
    total += coin;
  }
  Pending(7, 5000);  // later than any row
  total += 7;
  ASSERT_NE(g_pVideoBonusDelayWnd, nullptr);
  EXPECT_EQ(g_pVideoBonusDelayWnd->GetRowCount(), static_cast<int>(ceiling));
  EXPECT_EQ(PendingCounts().back(), sent + 1);
  uint64_t shown = 0;
  uint32_t latest = 0;
  for (const PendingWinning& w : g_pVideoBonusDelayWnd->Pending()) {
    shown += w.amount;
    latest = std::max(latest, w.seconds);
  }
  // The sum over the rows must equal what was sent: 1 to 300 gives 45150, and the last 7 makes
  // 45157. A dropped or doubly counted winning would show here.
  EXPECT_EQ(shown, total);
  EXPECT_EQ(latest, 5000u);
  // Each row falls due with everything it holds.
  Tick(200 * 1000);
  // The other rows last 109 s at most, so 200 s ends them all and leaves the one that was moved to
  // 5000 s.
  ASSERT_EQ(g_pVideoBonusDelayWnd->GetRowCount(), 1);
  EXPECT_EQ(g_pVideoBonusDelayWnd->PendingCount(), 4u);  // the row moved to 5000 s: 99, 199, 299 and 7
  EXPECT_EQ(PendingCounts().back(), sent + 1);           // rows that end tell the host nothing
}

TEST_F(BonusWindows, TheRoomsCloseButtonAsksExactlyWhileWinningsArePending) {
  orvanta_test::LogTail log;
  // A first winning opens the box and runs out before the second arrives, so the question must
  // follow what is pending now and still work once the box has been closed and opened again.
  Pending(100, 5);
  Tick(6000);
  ASSERT_EQ(g_pVideoBonusDelayWnd, nullptr);
  Pending(100, 5);
  ASSERT_EQ(g_pVideoBonusDelayWnd->GetRowCount(), 1);
  // The room's click handler is called directly with its close button, and the question is
  // recognised by its text in the log.
  room_->OnSklClick(reinterpret_cast<WPARAM>(room_->m_pBtnClose), 0);
  EXPECT_TRUE(log.Contains(orvanta_test::Utf8("退出频道并且无法获得红包")));
}

TEST_F(BonusWindows, TheRoomClosesWithoutAQuestionWhenNothingIsPending) {
  orvanta_test::LogTail log;
  room_->OnSklClick(reinterpret_cast<WPARAM>(room_->m_pBtnClose), 0);
  EXPECT_FALSE(log.Contains(orvanta_test::Utf8("退出频道并且无法获得红包")));
}

TEST_F(BonusWindows, TheChooserShowsTheSwitchedOnKindsAndOpensTheSendForm) {
  // The key is written at offset 10 and the switch text follows the 78 header bytes. The key is
  // copied without its terminator, since the zeroed header already supplies one.
  std::vector<uint8_t> packet(78, 0);
  const char key[] = "actionType_keyvalue";
  std::memcpy(packet.data() + 10, key, sizeof key - 1);
  const std::string items = "fans_task:0 bonus_chat:1 ";
  packet.insert(packet.end(), items.begin(), items.end());
  packet.push_back(0);
  // The switches arrive before the chooser opens, so its buttons reflect them from the start.
  shell_.switches.OnKeyValue(packet.data(), static_cast<uint32_t>(packet.size()));

  ShowVideoBonusWnd(room_);
  CVideoBonusWnd* chooser = g_pVideoBonusWnd;
  ASSERT_NE(chooser, nullptr);
  // The names cross: with bonus_chat on and fans_task off, it is the button called fans that
  // shows, and its click below opens a packet of kind 0.
  EXPECT_TRUE(chooser->GetFansButton()->IsVisible());
  EXPECT_FALSE(chooser->GetNormalButton()->IsVisible());
  RECT roomRect{}, own{};
  room_->GetWindowRect(&roomRect);
  chooser->GetWindowRect(&own);
  EXPECT_EQ(own.left - roomRect.left, 762);
  EXPECT_EQ(own.top - roomRect.top, 70);
  Click(chooser, u"Btn_FansBonus");
  ASSERT_NE(g_pVideoThrowBonusWnd, nullptr);
  EXPECT_EQ(g_pVideoThrowBonusWnd->GetKind(), 0u) << "this caption opens an ordinary packet";
  EXPECT_EQ(g_pVideoBonusWnd, nullptr);
  g_pVideoThrowBonusWnd->DestroyWindow();
}

}  // namespace
