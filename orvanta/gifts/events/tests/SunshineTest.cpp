// The sunshine widget in the live room: the countdown tooltips, the count and the give buttons, the
// host's effect records and the gift request.
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "orvanta/gifts/events/SunshineItemCollectObj.h"
#include "orvanta/gifts/events/tests/EventsTestSupport.h"
#include "platform/skin/skl_controls.h"
#include "platform/win/wstr.h"
#include "sim/channel/ChannelSim.h"

namespace {

using events_test::Bytes;

class Sunshine : public events_test::EventsRoom {
 protected:
  CSunshineItemCollectObj& Widget() { return room_->m_publicChat.GetSunshineCollectObj(); }
  std::u16string Tooltip(CSkinObjResBaseCom* control) {
    LPCWSTR tip = control->GetTooltip();
    return tip ? tip : u"";
  }
  // itemcd is the wait in seconds. The other values are fixed so that the drop test can find 30, 4
  // and 1700000000 again in the record sent to the host.
  void SunInfo(uint32_t itemcd, uint32_t bydrop = 0) {
    KChannelMsg::NotifyUserSunInfoKChannel m;
    m.set_itemcd(itemcd);
    m.set_bydrop(bydrop);
    m.set_disappeartime(30);
    m.set_dropnum(4);
    m.set_time(1700000000);
    m.set_canclick(7);
    Widget().OnNotifyUserSunInfo(m);
  }
  // cdtime names the item the tickets belong to; 85 is the one this widget counts, and the same
  // number comes back as the free item id in the gift request.
  void Tickets(uint64_t ticketid, uint32_t cdtime = 85) {
    KChannelMsg::NotifySingerGameTicketKChannel m;
    m.set_ticketid(ticketid);
    m.set_cdtime(cdtime);
    Widget().OnNotifySingerGameTicket(m);
  }
};

TEST_F(Sunshine, TheWidgetFindsItsButtons) {
  ASSERT_NE(Widget().GetSunButton(), nullptr);
  ASSERT_NE(Widget().GetChoiceForm(), nullptr);
  ASSERT_NE(Widget().GetGiveOneButton(), nullptr);
  ASSERT_NE(Widget().GetGiveTenButton(), nullptr);
}

// The wait drops by ten seconds a tick. From 125 (3 minutes, rounded up) it passes 115, 105, 95,
// 85, 75 and 65, all shown as 2 minutes, then 55 down to 5 in seconds. That takes twelve ticks;
// the thirteenth finds less than ten left and changes nothing.
TEST_F(Sunshine, TheCountdownShowsWholeMinutesCountedUpThenSecondsAndStopsBelowTen) {
  SunInfo(125);
  EXPECT_TRUE(TimerActive(&Widget(), CSunshineItemCollectObj::kCountdownTimer));
  std::vector<std::u16string> tips{Tooltip(Widget().GetSunButton())};
  for (int tick = 0; tick < 13; ++tick) {
    // The timer handler is called directly, so two minutes of countdown need no waiting.
    Widget().OnTimer(CSunshineItemCollectObj::kCountdownTimer);
    tips.push_back(Tooltip(Widget().GetSunButton()));
  }
  const std::vector<std::u16string> want{
      u"3分钟后出现阳光", u"2分钟后出现阳光", u"2分钟后出现阳光", u"2分钟后出现阳光", u"2分钟后出现阳光",
      u"2分钟后出现阳光", u"2分钟后出现阳光", u"55秒后出现阳光",  u"45秒后出现阳光",  u"35秒后出现阳光",
      u"25秒后出现阳光",  u"15秒后出现阳光",  u"5秒后出现阳光",   u"5秒后出现阳光"};
  EXPECT_EQ(tips, want);
  // Ten can't be taken from the 5 that remain, so the count stays there and the timer is stopped.
  EXPECT_EQ(Widget().GetSecondsLeft(), 5u);
  EXPECT_FALSE(TimerActive(&Widget(), CSunshineItemCollectObj::kCountdownTimer));
  // The three buttons carry the same words.
  EXPECT_EQ(Tooltip(Widget().GetGiveOneButton()), u"5秒后出现阳光");
  EXPECT_EQ(Tooltip(Widget().GetGiveTenButton()), u"5秒后出现阳光");
}

TEST_F(Sunshine, NoTimeLeftShowsTheDaysLimitAndStartsNoTimer) {
  // A wait of 0 means that no more sunshine comes today, so there is nothing to count down.
  SunInfo(0);
  EXPECT_EQ(Tooltip(Widget().GetSunButton()), u"今日获得阳光数量已达上限");
  EXPECT_FALSE(TimerActive(&Widget(), CSunshineItemCollectObj::kCountdownTimer));
}

TEST_F(Sunshine, TheCountEnablesTheButtonsItCanPayFor) {
  struct Case {
    uint64_t ticketid;
    uint32_t cdtime;
    const char* shown;
    bool one, ten;
  };
  // The rows run in order on one widget and build on each other: the last still expects "12"
  // because the row before left it there. One ticket pays for the first button, and the second
  // needs ten.
  const Case table[] = {
      {9, 85, "9", true, false},
      {0, 85, "0", false, false},
      {(uint64_t{7} << 32) | 12, 85, "12", true, true},  // the low 32 bits count
      {3, 84, "12", true, true},                         // another item changes nothing
  };
  // The count is a text inside the sun button, so it is looked up there and not in the room's
  // form.
  auto* count = dynamic_cast<CSKLTextControlCom*>(
      Widget().GetSunButton()->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Number", 0));
  ASSERT_NE(count, nullptr);
  for (const Case& c : table) {
    SCOPED_TRACE(c.shown);
    Tickets(c.ticketid, c.cdtime);
    EXPECT_EQ(platform::Utf16ToUtf8(count->GetText()), c.shown);
    EXPECT_EQ(Widget().GetGiveOneButton()->IsEnabled() != 0, c.one);
    EXPECT_EQ(Widget().GetGiveTenButton()->IsEnabled() != 0, c.ten);
  }
}

TEST_F(Sunshine, ADropAndTheUsersOwnGiftsAskTheHostForTheEffect) {
  // This same record is expected right after each effect record, for a drop as well as for a gift.
  const Bytes textRecord{14, 0, 6, 0, 0, 0, 1, 0, 0, 0, 0};
  // The second argument marks the notice as a drop, which is what makes the widget send the
  // effect.
  SunInfo(60, 1);
  Bytes drop{21, 0};
  for (uint32_t v : {1u, 30u, 4u, 1700000000u}) events_test::PutU32(&drop, v);
  drop.push_back(1);  // canclick 7 is sent as 1
  EXPECT_EQ(host_.records, (std::vector<Bytes>{drop, textRecord}));

  struct Case {
    uint32_t presenter, count;
    uint32_t code;  // 0: nothing sent
  };
  // Only the user's own gifts of exactly one or ten have an effect, with codes 4 and 5. Three from
  // the user, or ten from user 20002, send nothing.
  for (const Case c :
       {Case{kRoomUser, 1, 4}, Case{kRoomUser, 10, 5}, Case{kRoomUser, 3, 0}, Case{20002, 10, 0}}) {
    SCOPED_TRACE(c.count);
    // The whole list is compared, so the records of the previous case must go first.
    host_.records.clear();
    OnSunshineSent(c.presenter, c.count);
    if (c.code == 0) {
      EXPECT_TRUE(host_.records.empty());
      continue;
    }
    // The layout is the same as for a drop, but after the code the other three numbers and the
    // last byte are zero.
    Bytes effect{21, 0};
    for (uint32_t v : {c.code, 0u, 0u, 0u}) events_test::PutU32(&effect, v);
    effect.push_back(0);
    EXPECT_EQ(host_.records, (std::vector<Bytes>{effect, textRecord}));
  }
}

// Against channel-sim: only a gift to someone else on the air reaches the server, as 8257.
TEST_F(Sunshine, OneOrTenGoToThePerformerOnTheAirAndNobodyElse) {
  sim::ChannelSim server;
  std::mutex mu;
  std::vector<std::string> gifts;  // hex of each 8257 payload
  server.SetEventSink([&](const std::string& line) {
    // The space at the end of the prefix keeps a longer id that begins with the same digits from
    // matching.
    const std::string prefix = "message " + std::to_string(eRequestPresentFreeItemKChannel) + " ";
    if (line.rfind(prefix, 0) != 0) return;
    std::lock_guard<std::mutex> lock(mu);
    gifts.push_back(line.substr(prefix.size()));
  });
  ASSERT_TRUE(server.Start());
  server.SetEnterResult(KChannelMsg::JC_ALLOW, 0);
  // The port is asked for after Start, once the server is listening.
  const std::string port = std::to_string(server.Port());
  net_.SetServerList("127.0.0.1", port.c_str());
  net_.ConnectNextServer();
  // Entered: state and catalogue asked.
  ServeUntil([&] { return server.MessageIds().size() >= 2; }, std::chrono::seconds(20));
  // The wait also ends when its time runs out, so the count is checked again before going on.
  ASSERT_GE(server.MessageIds().size(), 2u);
  // The event sink and the test both use the list, so even reading its size takes the lock.
  auto sentCount = [&] {
    std::lock_guard<std::mutex> lock(mu);
    return gifts.size();
  };

  // Twenty tickets cover both gifts, 1 + 10 = 11, so a click below is not held back by the count.
  Tickets(20);
  EXPECT_EQ(Widget().OnButtonClick(Widget().GetSunButton()), 0);
  EXPECT_TRUE(Widget().GetChoiceForm()->IsVisible());
  // Nobody on the air, the user on the air, a guest: nothing goes out.
  channel_.m_performer.id = 0;
  // The click returns 1 whether or not a gift goes out, so only what the server received can show
  // a refusal.
  EXPECT_EQ(Widget().OnButtonClick(Widget().GetGiveOneButton()), 1);
  channel_.m_performer.id = kRoomUser;
  EXPECT_EQ(Widget().OnButtonClick(Widget().GetGiveOneButton()), 1);
  channel_.m_performer.id = 20001;
  me_.m_bGuest = 1;
  EXPECT_EQ(Widget().OnButtonClick(Widget().GetGiveTenButton()), 1);
  me_.m_bGuest = 0;

  EXPECT_EQ(Widget().OnButtonClick(Widget().GetGiveOneButton()), 1);
  EXPECT_EQ(Widget().OnButtonClick(Widget().GetGiveTenButton()), 1);
  ServeUntil([&] { return sentCount() >= 2; }, std::chrono::seconds(5));
  // The pause gives a surplus message time to arrive. A gift sent by one of the three refused
  // clicks would make the list longer than two.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::lock_guard<std::mutex> lock(mu);
  ASSERT_EQ(gifts.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    std::string bytes;
    // Two hex digits make one byte, so "0a" becomes 10.
    for (size_t at = 0; at + 1 < gifts[i].size(); at += 2)
      bytes.push_back(static_cast<char>(std::stoi(gifts[i].substr(at, 2), nullptr, 16)));
    KChannelMsg::RequestPresentFreeItemKChannel r;
    ASSERT_TRUE(r.ParseFromString(bytes));
    // The gifts arrive in click order: the single one first, then the ten.
    EXPECT_EQ(r.userid(), kRoomUser);
    EXPECT_EQ(r.channelid(), kRoomChannel);  // all 64 bits
    EXPECT_EQ(r.freeitemid(), 85u);
    EXPECT_EQ(r.itemnum(), i == 0 ? 1u : 10u);
  }
  net_.Disconnect();
}

}  // namespace
