// The red-packet list in the live room: announcements through the dispatcher, rows and their
// countdowns, grabs by button and by the chat's password, each grab read back from channel-sim.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/TipsWnd.h"
#include "orvanta/gifts/redpackets/VideoShowBonusWnd.h"
#include "orvanta/gifts/redpackets/tests/RedPacketFixture.h"
#include "platform/skin/skl_lists.h"
#include "platform/skin/skl_richedit.h"
#include "platform/skin/skl_test_api.h"

namespace {

namespace st = skl::testing;
using KChannelMsg::NotifyChannelRedPacket20160428;
using KChannelMsg::ReqGetChannelRedPacket20160825;
using orvanta_test::DrainMessages;

// A check constant of the tests' own.
constexpr uint8_t kTestKey[15] = {'t', 'e', 's', 't', '-', 'c', 'h', 'e', 'c', 'k', '-', 'k', 'e', 'y', '!'};

// Computes the expected check value bit by bit, without calling the product's code, so an error
// there cannot hide in both. The input is 23 bytes: the user id and the time, four bytes each,
// then the 15 bytes of the test key. A change in order or width gives another value.
uint32_t ReferenceCrc(uint32_t user, uint32_t time) {
  std::vector<uint8_t> bytes;
  // Low byte first, whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(user >> (8 * i)));
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(time >> (8 * i)));
  bytes.insert(bytes.end(), std::begin(kTestKey), std::end(kTestKey));
  // The usual CRC-32: it starts with all bits set, shifts right with the reflected polynomial and
  // is inverted at the end. Without the start value, leading zero bytes would not change the
  // result.
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

// Works the list through announcements and clicks, and looks at it from two sides: RowIds reads
// the rows on the screen, Packets() what the list holds, which may be more. Both are reached
// through the global, which is null while no list is open.
class RedPacketList : public orvanta_test::RedPacketFixture {
 protected:
  // Puts the test key into the settings, so that the crc of a grab can be compared with
  // ReferenceCrc.
  void BeforeRoom() override {
    std::copy(std::begin(kTestKey), std::end(kTestKey), shell_.settings.byCheckKey);
  }

  // By default a packet in the user's room, from somebody else, open at once, with no number of
  // people required and no password.
  NotifyChannelRedPacket20160428 Packet(uint32_t id, uint32_t delay = 0, uint32_t people = 0,
                                        const char* password = "") {
    NotifyChannelRedPacket20160428 m;
    m.set_msg(eNotifyChannelRedPacket20160428);
    m.set_id(id);
    m.set_nickname("小明");
    m.set_delay(delay);
    m.set_people(people);
    m.set_channelid(kRoomChannel);
    m.set_passwd(password);
    m.set_userid(20002);
    return m;
  }
  void Announce(uint32_t id, uint32_t delay = 0, uint32_t people = 0, const char* password = "") {
    Deliver(Packet(id, delay, people, password));
  }
  CVideoShowBonusWnd* List() { return g_pVideoShowBonusWnd; }
  // Reads the ids stored with the rows, in display order. It gives an empty list when there is no
  // window, so a test that must tell the two apart checks List() as well.
  std::vector<uint32_t> RowIds() {
    std::vector<uint32_t> ids;
    CSKLScrollContainerCom* list = List() ? List()->GetList() : nullptr;
    for (int i = 0; list && i < list->GetItemCount(); ++i)
      ids.push_back(static_cast<uint32_t>(list->GetItemData(i)));
    return ids;
  }
  // The pointer leads to the list's own entry, so look it up again after a message or a click that
  // may change the packets.
  const RedPacketEntry* Entry(uint32_t id) {
    if (!List()) return nullptr;
    for (const RedPacketEntry& e : List()->Packets())
      if (e.id == id) return &e;
    return nullptr;
  }
  void ClickGrab(uint32_t id) {
    const RedPacketEntry* e = Entry(id);
    // A failed ASSERT leaves this helper but not the test that called it; here it keeps the null
    // button from being sent as a click.
    ASSERT_TRUE(e && e->button);
    ::SendMessageW(List()->GetSafeHwnd(), WM_SKL_CLICK, reinterpret_cast<WPARAM>(e->button), 0);
    DrainMessages();
  }
  std::u16string ChatInput() { return room_->m_publicChat.GetChatInput().GetInput()->GetTokenText(); }
};

TEST_F(RedPacketList, AnOpenPacketIsListedBesideTheRoomAndItsButtonSendsAGrabTheServerCanCheck) {
  KChannelMsg::NotifyChannelBigRedPacket20160428 elsewhere;
  elsewhere.set_msg(eNotifyChannelBigRedPacket20160428);
  elsewhere.set_id(3);
  elsewhere.set_channelid(kRoomChannel + 1);
  Deliver(elsewhere);
  EXPECT_EQ(List(), nullptr) << "another channel's packet shows no window";

  Announce(7);
  ASSERT_NE(List(), nullptr);
  ASSERT_TRUE(List()->IsWindowVisible());
  RECT roomRect{}, listRect{};
  room_->GetWindowRect(&roomRect);
  List()->GetWindowRect(&listRect);
  EXPECT_EQ(listRect.left - roomRect.left, 306);
  EXPECT_EQ(listRect.top - roomRect.top, 76);
  EXPECT_EQ(RowIds(), std::vector<uint32_t>{7});
  ASSERT_TRUE(Entry(7)->button->IsEnabled());

  // There is one row at this point, so the caption is enough to find its button. With more rows,
  // ClickGrab picks the button by packet id.
  ASSERT_TRUE(st::Click(List()->GetSafeHwnd(), u"Button_Bonus"));
  const auto grab = Request<ReqGetChannelRedPacket20160825>(eReqGetChannelRedPacket20160825);
  EXPECT_EQ(grab.id(), 7u);
  EXPECT_EQ(grab.channelid(), kRoomChannel);
  // channelid carries the full 64-bit channel, selfchannelid its low 32 bits.
  EXPECT_EQ(grab.selfchannelid(), static_cast<uint32_t>(kRoomChannel));
  EXPECT_EQ(grab.selfuserid(), kRoomUser);
  // The subtraction is unsigned: a grab time later than now would wrap to a huge number and fail,
  // so the time may lie at most one second back.
  EXPECT_LE(GetServerTime() - grab.time(), 1u);
  // The expected value uses the time inside the request, because the clock may have moved on since
  // the click.
  EXPECT_EQ(grab.crc32(), ReferenceCrc(kRoomUser, grab.time()));
  EXPECT_TRUE(grab.passwd().empty());
  DrainMessages();
  EXPECT_EQ(List(), nullptr) << "the last packet took the window with it";
}

TEST_F(RedPacketList, SixRowsAtMostAWaitingPacketTakesAFreedRowAndTheServersListReplacesOurs) {
  for (uint32_t id = 1; id <= 7; ++id) Announce(id);
  // The seventh packet is held without a row. When packet 2 closes, 7 takes the free place at the
  // end and the others move up.
  EXPECT_EQ(RowIds(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(List()->Packets().size(), 7u);

  KChannelMsg::NotifyChannelRedPacketClose20160527 close;
  close.set_msg(eNotifyChannelRedPacketClose20160527);
  close.set_id(99);  // unknown: nothing goes
  Deliver(close);
  EXPECT_EQ(List()->Packets().size(), 7u);
  close.set_id(2);
  Deliver(close);
  EXPECT_EQ(RowIds(), (std::vector<uint32_t>{1, 3, 4, 5, 6, 7}));

  KChannelMsg::NotifyChannelRedPacketStatus20160428 status;
  status.set_msg(eNotifyChannelRedPacketStatus20160428);
  // The server's own list drops what was there and is cut to the six rows, while single
  // announcements beyond six wait for a row. Its entries name no channel here and get the room's.
  for (uint32_t id = 11; id <= 18; ++id) {
    auto* p = status.add_array();
    p->set_id(id);
    p->set_name("阿花");
  }
  Deliver(status);
  EXPECT_EQ(RowIds(), (std::vector<uint32_t>{11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(List()->Packets().size(), 6u) << "the seventh and eighth are not queued";
  EXPECT_EQ(List()->Packets()[0].channelId, kRoomChannel);

  // An empty list from the server clears the rows but leaves the window open, unlike a grab that
  // takes the last packet.
  status.clear_array();
  Deliver(status);
  ASSERT_NE(List(), nullptr);
  EXPECT_TRUE(RowIds().empty());
  EXPECT_TRUE(List()->IsWindowVisible());
}

// Announcements of ever new ids: the list keeps what it has (the six rows and the oldest waiting),
// the newcomers go, the user's own packet takes the newest other one's place, and the burst is
// logged once.
TEST_F(RedPacketList, AFloodOfPacketsKeepsTheOldestAndTheUsersOwn) {
  orvanta_test::LogTail log;
  const uint32_t ceiling = CVideoShowBonusWnd::kMaxPackets, sent = 3 * ceiling;
  for (uint32_t id = 1; id <= sent; ++id) Announce(id);
  NotifyChannelRedPacket20160428 own = Packet(sent + 1);
  own.set_userid(kRoomUser);
  Deliver(own);
  EXPECT_EQ(RowIds(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
  std::vector<uint32_t> expected, listed;
  // The packet with id equal to the ceiling was the newest one kept and gives its place to the
  // user's own. With a ceiling of 10, the list would hold 1 to 9 and then 31.
  for (uint32_t id = 1; id < ceiling; ++id) expected.push_back(id);
  expected.push_back(sent + 1);
  for (const RedPacketEntry& e : List()->Packets()) listed.push_back(e.id);
  EXPECT_EQ(listed, expected);
  const std::string text = log.Text();
  EXPECT_NE(text.find("[CVideoShowBonusWnd] "), std::string::npos);
  // The first and the last match being the same means exactly one line. The check before it is
  // needed, since two failed searches would also be equal.
  EXPECT_EQ(text.find("[CVideoShowBonusWnd] "), text.rfind("[CVideoShowBonusWnd] ")) << text;
}

// When every packet waiting without a row is the user's own, a full list still never gives up a
// packet that has a row: each row keeps its packet, and the user's newest packet is kept too.
TEST_F(RedPacketList, APacketWithARowIsNeverDropped) {
  const uint32_t ceiling = CVideoShowBonusWnd::kMaxPackets;
  for (uint32_t id = 1; id <= ceiling + 1; ++id) {
    NotifyChannelRedPacket20160428 packet = Packet(id);
    // The first six, which get the rows, come from somebody else, and all later ones are the
    // user's own. That leaves nothing to give up, so the list grows one past its ceiling.
    if (id > CVideoShowBonusWnd::kMaxRows) packet.set_userid(kRoomUser);
    Deliver(packet);
  }
  Announce(ceiling + 2);  // another's: it goes
  EXPECT_EQ(RowIds(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
  std::vector<uint32_t> listed;
  for (const RedPacketEntry& e : List()->Packets()) listed.push_back(e.id);
  // Stops the test on a wrong size, because the loop below indexes up to ceiling + 1 entries.
  ASSERT_EQ(listed.size(), ceiling + 1);
  for (uint32_t id = 1; id <= ceiling + 1; ++id) EXPECT_EQ(listed[id - 1], id);

  // A row freed goes to the next waiting packet, which is then kept like the others with rows.
  KChannelMsg::NotifyChannelRedPacketClose20160527 close;
  close.set_msg(eNotifyChannelRedPacketClose20160527);
  close.set_id(1);
  Deliver(close);
  // The row goes to packet 7, the oldest of those waiting, although it is the user's own.
  EXPECT_EQ(RowIds(), (std::vector<uint32_t>{2, 3, 4, 5, 6, 7}));
  for (uint32_t row : RowIds()) EXPECT_NE(Entry(row), nullptr) << row;
}

TEST_F(RedPacketList, CountdownsRunForAnyDelayAndAReannouncedPacketIsOpenAtOnce) {
  Announce(1, 1);
  Announce(2, 2);
  Announce(3, 30);
  for (uint32_t id : {1u, 2u, 3u}) EXPECT_FALSE(Entry(id)->button->IsEnabled()) << id;
  EXPECT_TRUE(Entry(1)->digit2->IsVisible());
  // One countdown step: the delay of 1 reaches 0, which enables the button and hides the digits,
  // while packet 2 still has a second to go.
  Tick(1100);
  EXPECT_TRUE(Entry(1)->button->IsEnabled());
  EXPECT_FALSE(Entry(1)->digit1->IsVisible());
  EXPECT_FALSE(Entry(2)->button->IsEnabled());
  // The second step, at 2.1 s, opens packet 2 and leaves packet 3 at 30 - 2 = 28.
  Tick(1000);
  EXPECT_TRUE(Entry(2)->button->IsEnabled());
  EXPECT_EQ(Entry(3)->delay, 28u);

  // The new delay of 30 is not started, and the 5 people do not hold the grab back either: the
  // click below sends a request, where packet 4 in the next test gets a tip.
  Announce(3, 30, 5);  // announced again: grabbable now
  EXPECT_EQ(Entry(3)->delay, 0u);
  EXPECT_EQ(Entry(3)->ready, 1u);
  EXPECT_TRUE(Entry(3)->button->IsEnabled());
  ClickGrab(3);
  EXPECT_EQ(Request<ReqGetChannelRedPacket20160825>(eReqGetChannelRedPacket20160825).id(), 3u);

  // One-digit delays get a leading zero, and anything above 99 shows as 99. The last value does
  // not fit a signed 32-bit number, where it would turn negative and slip under the limit.
  const struct {
    uint32_t delay;
    const char16_t *tens, *units;
  } digits[] = {{5, u"BonusDelay_No0", u"BonusDelay_No5"},
                {42, u"BonusDelay_No4", u"BonusDelay_No2"},
                {100, u"BonusDelay_No9", u"BonusDelay_No9"},
                {4000000000u, u"BonusDelay_No9", u"BonusDelay_No9"}};
  for (const auto& d : digits) {
    const auto [tens, units] = CVideoShowBonusWnd::DigitImages(d.delay);
    EXPECT_EQ(tens.str(), d.tens) << d.delay;
    EXPECT_EQ(units.str(), d.units) << d.delay;
  }
}

TEST_F(RedPacketList, TooFewPeopleOrAGuestGetATipAndNoGrab) {
  orvanta_test::LogTail log;
  Announce(4, 0, 3);
  // The button stays enabled when people are missing; the condition is checked on the click, which
  // answers with the tip.
  EXPECT_TRUE(Entry(4)->button->IsEnabled());
  ClickGrab(4);
  EXPECT_TRUE(log.Contains(orvanta_test::Utf8("抢红包人数不足,快来拉朋友一起抢吧！")));

  Announce(5);
  me_.m_bGuest = 1;
  ClickGrab(5);
  EXPECT_NE(g_pGuestAccountTips, nullptr);
  EXPECT_NE(Entry(5), nullptr) << "a guest's click leaves the packet";
  // The same packet is clicked again as a normal user, which shows that the guest's click used
  // nothing up.
  me_.m_bGuest = 0;
  ClickGrab(5);
  EXPECT_EQ(Request<ReqGetChannelRedPacket20160825>(eReqGetChannelRedPacket20160825).id(), 5u);
  // Waiting for a first request would not reveal extra ones, so the total is counted: neither the
  // tip nor the guest's click sent a grab.
  EXPECT_EQ(Received(eReqGetChannelRedPacket20160825).size(), 1u) << "only the last click grabbed";
}

TEST_F(RedPacketList, APasswordPacketIsGrabbedByTypingItsPasswordWithinTenSeconds) {
  Announce(8, 0, 0, "Hongbao");
  // A second packet keeps the window visible, so the hint about the password can be checked on it.
  Announce(9);
  // The click sends no grab yet: it takes the row away, puts the password into the chat input and
  // starts the ten seconds.
  ClickGrab(8);
  EXPECT_EQ(RowIds(), std::vector<uint32_t>{9});
  EXPECT_EQ(ChatInput(), u"Hongbao");
  ASSERT_NE(List()->GetTips(), nullptr);
  EXPECT_TRUE(List()->GetTips()->IsVisible());

  // Sent as chat: the password grabs (letter case aside) and the line still goes out.
  room_->m_publicChat.GetChatInput().GetInput()->SetTokenText(u"HONGBAO");
  room_->m_publicChat.GetChatInput().SendChat();
  const auto grab = Request<ReqGetChannelRedPacket20160825>(eReqGetChannelRedPacket20160825);
  EXPECT_EQ(grab.id(), 8u);
  // The grab carries the password as the packet spells it, while the chat line keeps the letters
  // the user typed.
  EXPECT_EQ(grab.passwd(), "Hongbao");
  EXPECT_EQ(Request<KChannelMsg::RequestPublicChatKChannel>(eRequestPublicChatKChannel).text(), "HONGBAO");
  EXPECT_FALSE(List()->GetTips()->IsVisible());
  // Id 0 means that no packet is waiting for its password any more.
  EXPECT_EQ(List()->PasswordPacket().id, 0u);

  // Ten seconds later the password grabs nothing.
  Announce(10, 0, 0, "abc");
  ClickGrab(10);
  EXPECT_TRUE(List()->GetTips()->IsVisible());
  // The 100 ms beyond ten seconds let the last timer step fire. After it the hint is gone and the
  // right password is refused.
  Tick(10100);
  EXPECT_FALSE(List()->GetTips()->IsVisible());
  EXPECT_FALSE(List()->TryPassword(u"abc"));
}

TEST_F(RedPacketList, TheLastPacketBeingAPasswordPacketHidesTheListUntilThePasswordIsTyped) {
  Announce(12, 0, 0, "口令");
  ClickGrab(12);
  ASSERT_NE(List(), nullptr) << "kept for the password";
  // Hidden, not destroyed: the window holds the packet whose password is awaited, and closing it
  // would lose the grab.
  EXPECT_FALSE(List()->IsWindowVisible());
  // A wrong password is refused and leaves the packet waiting, so the right one still works on the
  // next line.
  EXPECT_FALSE(List()->TryPassword(u"别的"));
  EXPECT_TRUE(List()->TryPassword(u"口令"));
  DrainMessages();
  EXPECT_EQ(List(), nullptr);
  EXPECT_EQ(Request<ReqGetChannelRedPacket20160825>(eReqGetChannelRedPacket20160825).passwd(), "口令");
}

TEST_F(RedPacketList, NamesAndPasswordsAreCutOnAWholeCharacter) {
  const std::string longName(40, 'a');
  std::string chinese;
  for (int i = 0; i < 40; ++i) chinese += "红";  // two bytes each
  const RedPacketEntry e = RedPacketEntry::Make(1, (longName + "红").c_str(), 0, 0, 5, chinese.c_str());
  EXPECT_EQ(std::string(e.name), longName.substr(0, 32));
  // The limit of 64 bytes falls between two characters here: 32 of them at two bytes each fit
  // exactly.
  EXPECT_EQ(std::string(e.password).size(), 64u);
  const RedPacketEntry odd = RedPacketEntry::Make(1, ("a" + chinese).c_str(), 0, 0, 5, nullptr);
  // The name's limit is 32 bytes. One letter and 15 characters make 1 + 15 * 2 = 31, and a
  // sixteenth would end at 33, so the last byte stays unused.
  EXPECT_EQ(std::string(odd.name).size(), 31u) << "no half character at the end";
  // A null password is accepted and means a packet without one.
  EXPECT_FALSE(odd.HasPassword());
}

}  // namespace
