// The public chat in a real room window on the real skin: what the input sends, the chat lines and
// notices the display writes (runs, colours, links), the user menu and its host records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KChannelMsg.pb.h"
#include "common/CommonLog.h"
#include "common/SkinContext.h"
#include "common/SkinStartup.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/Net/NetDispatch.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/ProgramContext.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "platform/display/display.h"
#include "platform/display/key_state.h"
#include "platform/skin/skl_test_api.h"
#include "platform/win/module.h"
#include "platform/win/resources.h"
#include "platform/win/win32.h"
#include "platform/win/wstr.h"
#include "testing/app_fixture.h"
#include "testing/room_fixture.h"

namespace {

namespace st = skl::testing;

using Bytes = std::vector<uint8_t>;

// The own user and the room's channel as the tests expect them. The channel number is above
// 2147483647, so passing it through a signed 32-bit value would spoil the comparisons.
constexpr uint32_t kUser = 10001;
constexpr uint64_t kChannel = 3000000000ull;

// Builds the bytes expected in a host record: a 16-bit kind, then 32-bit words, all low byte
// first. Record(1, {4, 555}) is 01 00, 04 00 00 00, 2B 02 00 00, ten bytes in all.
Bytes Record(uint16_t kind, std::vector<uint32_t> words) {
  Bytes b{static_cast<uint8_t>(kind), static_cast<uint8_t>(kind >> 8)};
  // Shifting the bytes out keeps the layout the same whatever the byte order of the machine.
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(w >> (8 * i)));
  return b;
}

// A record of kind 14 that carries text: the sub code, the length with its terminating zero, the
// text and the zero. For "ab" the length word is 3 and the whole record has 13 bytes.
Bytes TextRecord(uint32_t sub, const std::string& text) {
  Bytes b = Record(14, {sub, static_cast<uint32_t>(text.size() + 1)});
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(0);
  return b;
}

// The chat lines among what the room sent.
std::vector<std::string> ChatTexts(const std::vector<Bytes>& sent) {
  std::vector<std::string> texts;
  for (const Bytes& b : sent) {
    // Other messages may parse as this type too, so the message id, user and channel must match as
    // well. A chat line sent with a wrong user or channel is therefore missing from the result and
    // fails the caller's comparison.
    KChannelMsg::RequestPublicChatKChannel chat;
    if (chat.ParseFromArray(b.data(), static_cast<int>(b.size())) &&
        chat.msg() == eRequestPublicChatKChannel && chat.userid() == kUser && chat.channelid() == kChannel)
      texts.push_back(chat.text());
  }
  return texts;
}

// A copy of the parts of a run that the tests compare, which stays valid when the display changes.
struct RunView {
  std::u16string text;
  COLORREF color;
  bool link;
  DWORD value;
};

// The room with the image packs its emoticons come from, its channel sends kept.
class PublicChat : public orvanta_test::RoomFixture {
 protected:
  // The packs are loaded once for the whole suite and shared through the static handles; SetUp
  // reports a failed load.
  static void SetUpTestSuite() {
    RoomFixture::SetUpTestSuite();
    alpha_ = LoadLibraryW(platform::Utf8ToUtf16(platform::ProgramDir() + "../bin/packalpha.dll").c_str());
    gamma_ = LoadLibraryW(platform::Utf8ToUtf16(platform::ProgramDir() + "../bin/packgamma.dll").c_str());
  }
  // A handle that did not load is null and is skipped.
  static void TearDownTestSuite() {
    if (alpha_) FreeLibrary(alpha_);
    if (gamma_) FreeLibrary(gamma_);
  }
  // Hands over the suite's packs in slots 0 and 2 and turns on the capture that fills net_.sent.
  void BeforeRoom() override {
    context_.m_hResourceDlls[0] = alpha_;
    context_.m_hResourceDlls[2] = gamma_;
    net_.capture = true;
  }
  void SetUp() override {
    // Checked before the room is built, so a missing pack is reported as such and not as a
    // puzzling failure later.
    ASSERT_NE(alpha_, nullptr) << "the build draws the image packs";
    ASSERT_NE(gamma_, nullptr);
    RoomFixture::SetUp();
    // A failed ASSERT in the base class only leaves the base's own SetUp. Without this test the
    // code below would go on with a room that may not exist.
    if (HasFatalFailure()) return;
    // Whatever opening the room sent is dropped, so each test begins with an empty list.
    net_.sent.clear();
    ASSERT_NE(Display(), nullptr);
    ASSERT_NE(Input(), nullptr);
  }
  // The answer comes from pumping the queue, so asking also handles the waiting messages. Drain
  // does the same and ignores the answer.
  static bool QuitPosted() { return orvanta_test::DrainMessages(); }
  static void Drain() { orvanta_test::DrainMessages(); }
  CVideoPublicChatShowObj& Show() { return room_->m_publicChat.GetChatShow(); }
  CSKLShowRichEditCom* Display() { return Show().GetDisplay(); }
  CVideoChatInputObj& Chat() { return room_->m_publicChat.GetChatInput(); }
  CSKLRichEditCom* Input() { return Chat().GetInput(); }
  int Lines() { return Display()->GetLineCount(); }
  // Copies the runs of the newest line. The colour is left at 0 here, so tests that check colours
  // use FindRun instead. The display must hold at least one line.
  std::vector<RunView> LastRuns() {
    std::vector<RunView> out;
    for (const skl::RichRun& r : Display()->GetLineRuns(Lines() - 1))
      out.push_back({r.text, 0, r.link, r.linkValue});
    return out;
  }
  // Joins the runs, so a line split by colours and links can be compared as one sentence.
  std::u16string LastText() {
    std::u16string text;
    for (const RunView& r : LastRuns()) text += r.text;
    return text;
  }
  // Uses at(), so an index past the last run throws instead of reading beyond it.
  const skl::RichRun& LastRun(size_t i) { return Display()->GetLineRuns(Lines() - 1).at(i); }
  // Finds the first run of the newest line whose whole text matches; a run that merely contains
  // the text does not count. The result is null when there is none, and callers look it up again
  // after writing another line.
  const skl::RichRun* FindRun(const std::u16string& text) {
    for (const skl::RichRun& r : Display()->GetLineRuns(Lines() - 1))
      if (r.text == text) return &r;
    return nullptr;
  }
  // A COLORREF keeps red in its low byte while the runs store ARGB, so an expected colour must be
  // converted before it is compared.
  uint32_t Argb(COLORREF c) { return skl::ArgbOf(c); }

  static inline HMODULE alpha_ = nullptr;
  static inline HMODULE gamma_ = nullptr;
};

TEST_F(PublicChat, TheDisplayStartsWithTheWelcomeLine) {
  ASSERT_GE(Lines(), 1);
  const std::u16string first = Display()->GetLineText(0);
  // Only the sentence is searched for, so other text on the same line does not matter.
  EXPECT_NE(first.find(u"欢迎来到Orvanta。"), std::u16string::npos);
  EXPECT_FALSE(Show().GetEndButton() && Show().GetEndButton()->IsVisible());
}

// The limit falls inside a character on purpose: the single leading letter makes every Chinese
// character end on an odd byte count.
TEST_F(PublicChat, SendingGoesOutCutOnAWholeCharacterAndClearsTheInput) {
  struct Case {
    std::u16string typed;
    std::string sent;  // CP936
  };
  std::u16string longText = u"a";
  std::string longSent = "a";
  // The typed text has 70 characters, 1 + 140 bytes in CP936. The expected text keeps 63 of them,
  // 1 + 126 = 127 bytes.
  for (int i = 0; i < 70; ++i) {
    longText += u"中";
    if (i < 63) longSent += "\xD6\xD0";
  }
  const Case cases[] = {
      {u"你好 world", "\xC4\xE3\xBA\xC3 world"},
      {longText, longSent},  // 127 bytes: the 64th character would not fit
  };
  for (const Case& c : cases) {
    // Each case must see its own message alone, since the comparison below expects exactly one.
    net_.sent.clear();
    Input()->SetTokenText(c.typed.c_str());
    Chat().SendChat();
    ASSERT_EQ(ChatTexts(net_.sent), std::vector<std::string>{c.sent});
    EXPECT_EQ(Input()->GetTextLength(), 0);
  }
  // Guards the expected value itself, so a change to the loop cannot quietly move the limit being
  // tested.
  EXPECT_EQ(longSent.size(), 127u);
}

// Enter as the message loop sees it: typed through the skin, then Enter with and without Ctrl.
TEST_F(PublicChat, EnterSendsWhatWasTypedAndCtrlEnterDoesNot) {
  room_->ShowWindow(SW_SHOWNORMAL);
  room_->m_channelWait.Hide();  // the connecting overlay would take the clicks
  // The first click lands on the prompt over the empty input, which hands the focus on.
  skl::testing::Click(room_->GetSafeHwnd(), u"RichEdit_Send");
  Drain();
  // The text mixes a one-byte letter with two-byte characters, so the check on the sent bytes also
  // covers the conversion to CP936.
  ASSERT_TRUE(skl::testing::Type(room_->GetSafeHwnd(), u"RichEdit_Send", u"a你好"));
  EXPECT_EQ(Input()->GetTokenText(), u"a你好");
  EXPECT_EQ(room_->m_pSkin->GetFocusObject(), Input());
  // A hand-made key press with a repeat count of 1, passed straight to the room's message filter.
  MSG enter{room_->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 1, 0, {}};
  // The key state outlives the call, so Ctrl is released again before the plain Enter is tried.
  platform::display::NoteKeyState(VK_CONTROL, true);
  // False means the message is not consumed. With Ctrl held nothing is sent and the typed text
  // stays for the second try.
  EXPECT_FALSE(room_->PreTranslateMessage(&enter));
  platform::display::NoteKeyState(VK_CONTROL, false);
  EXPECT_TRUE(net_.sent.empty());
  EXPECT_TRUE(room_->PreTranslateMessage(&enter));
  EXPECT_EQ(ChatTexts(net_.sent), std::vector<std::string>{"a\xC4\xE3\xBA\xC3"});
  EXPECT_EQ(Input()->GetTextLength(), 0);
}

TEST_F(PublicChat, EmptyInputAndGuestsSendNothingAndGuestsGetTheLoginTip) {
  // The user is no guest yet, so the empty input alone is what stops this send.
  Chat().SendChat();
  EXPECT_TRUE(net_.sent.empty());

  me_.m_bGuest = 1;
  Input()->SetTokenText(u"hello");
  // The count is taken before sending, so the tip checked below is known to be a new line and not
  // an older one.
  const int before = Lines();
  Chat().SendChat();
  EXPECT_TRUE(net_.sent.empty());
  EXPECT_EQ(Input()->GetTextLength(), 5);  // the guest's text stays
  ASSERT_GT(Lines(), before);
  EXPECT_EQ(LastText(), u"游客不可进行文字聊天，请登录或注册");
  // The word for logging in is a run of its own, which lets it be a link with its own colour
  // inside the sentence.
  const skl::RichRun* login = FindRun(u"登录");
  ASSERT_NE(login, nullptr);
  EXPECT_TRUE(login->link);
  EXPECT_EQ(login->format.color, Argb(RGB(0, 0, 255)));
}

TEST_F(PublicChat, TheSendButtonSendsAndEmoticonTokensGoAsTheirNumbers) {
  Input()->SetTokenText(u"hi");
  // The emoticon is added after the text. It leaves as its number between full-width brackets, so
  // code 3 becomes 【/3】, four characters and six CP936 bytes.
  ASSERT_TRUE(Input()->InsertEmoticon(3, FALSE));
  // The click goes to the whole chat panel, which has to pass it on to the input that owns the
  // button.
  ASSERT_TRUE(room_->m_publicChat.OnClick(Chat().GetSendButton()));
  ASSERT_EQ(ChatTexts(net_.sent).size(), 1u);
  EXPECT_EQ(ChatTexts(net_.sent)[0], "hi\xA1\xBE/3\xA1\xBF");  // 【/3】
}

TEST_F(PublicChat, AChatLineHasNameNumberLinkAndTextAndOnlyOthersNumbersAreLinks) {
  KChannelMsg::NotifyPublicChatKChannel chat;
  // Everything but the channel is valid, so the refusal can only come from the channel number.
  chat.set_channelid(kChannel + 1);
  chat.set_userid(555);
  chat.set_useroutterid(777);
  chat.set_name("\xD0\xA1\xC3\xF7");  // 小明
  chat.set_text("\xC4\xE3\xBA\xC3");  // 你好
  const int before = Lines();
  EXPECT_FALSE(Show().OnNotifyPublicChat(chat));  // another channel
  EXPECT_EQ(Lines(), before);

  chat.set_channelid(kChannel);
  ASSERT_TRUE(Show().OnNotifyPublicChat(chat));
  EXPECT_EQ(LastText(), u"小明(777)：你好");
  const skl::RichRun* number = FindRun(u"777");
  ASSERT_NE(number, nullptr);
  EXPECT_TRUE(number->link);
  // The link shows the outer number 777 but carries the user id 555, which is what the user menu
  // works with.
  EXPECT_EQ(number->linkValue, 555u);
  EXPECT_EQ(number->format.color, Argb(RGB(211, 135, 255)));
  EXPECT_EQ(FindRun(u"你好")->format.color, Argb(RGB(232, 232, 232)));

  // Only the sender changes to the own user: the text stays the same, but the number loses its
  // link.
  chat.set_userid(kUser);
  ASSERT_TRUE(Show().OnNotifyPublicChat(chat));
  EXPECT_EQ(LastText(), u"小明(777)：你好");
  for (const RunView& r : LastRuns()) EXPECT_FALSE(r.link) << "own line";

  // 120 more lines exceed the display's limit, so old lines must be dropped to stay within 100.
  for (int i = 0; i < 120; ++i) Show().OnNotifyPublicChat(chat);
  EXPECT_LE(Lines(), 100);
}

TEST_F(PublicChat, TheUserMenuAsksTheHostOnlyForOthersAndSendsItsItems) {
  ASSERT_NE(Show().GetUserMenu(), nullptr);
  // For another user the menu opens at once and a query goes to the host. Until the answer arrives
  // item 802 is shown and 801 is hidden.
  Show().ShowUserMenu(555);
  EXPECT_EQ(host_.records, std::vector<Bytes>{Record(20, {555, 0})});
  EXPECT_TRUE(Show().GetUserMenu()->IsItemVisible(802));
  EXPECT_FALSE(Show().GetUserMenu()->IsItemVisible(801));
  // The host's answer for the same user brings in item 801 and takes away 803.
  Show().UpdateUserMenu(555, true);
  EXPECT_TRUE(Show().GetUserMenu()->IsItemVisible(801));
  EXPECT_FALSE(Show().GetUserMenu()->IsItemVisible(803));
  // An answer about a different user must not alter the open menu, so 801 stays visible.
  Show().UpdateUserMenu(556, false);  // not the menu's user
  EXPECT_TRUE(Show().GetUserMenu()->IsItemVisible(801));
  Show().GetUserMenu()->Close();

  host_.records.clear();
  // The commands still work after the menu is closed, because the display remembers the user it
  // was opened for. Items 801, 802 and 803 send codes 20, 4 and 21 for user 555; 804 is unknown
  // and refused.
  EXPECT_TRUE(Show().OnMenuCommand(801));
  EXPECT_TRUE(Show().OnMenuCommand(802));
  EXPECT_TRUE(Show().OnMenuCommand(803));
  EXPECT_FALSE(Show().OnMenuCommand(804));
  EXPECT_EQ(host_.records,
            (std::vector<Bytes>{Record(1, {20, 555}), Record(1, {4, 555}), Record(1, {21, 555})}));

  host_.records.clear();
  Show().ShowUserMenu(kUser);  // oneself: no query, 801 sends nothing
  Show().GetUserMenu()->Close();
  // The command counts as handled although nothing is sent for oneself.
  EXPECT_TRUE(Show().OnMenuCommand(801));
  EXPECT_EQ(host_.records, (std::vector<Bytes>{}));

  me_.m_bGuest = 1;
  Show().ShowUserMenu(555);  // a guest gets the menu without the query
  Show().GetUserMenu()->Close();
  EXPECT_EQ(host_.records, (std::vector<Bytes>{}));
}

TEST_F(PublicChat, ALinkTextGoesToTheChannelOfItsLeadingNumber) {
  // The digits at the start decide and the rest is ignored. 4294967297 is 2^32 + 1, so 1 is left
  // in 32 bits. Text without a leading number, and the number 0, send nothing.
  const std::pair<const char16_t*, std::vector<Bytes>> cases[] = {
      {u"12345前往", {Record(1, {18, 12345})}},
      {u"4294967297", {Record(1, {18, 1})}},  // the low 32 bits
      {u"abc", {}},
      {u"0", {}},
  };
  for (const auto& [text, records] : cases) {
    host_.records.clear();
    // The notice carries the text as a pointer inside an LPARAM, so the string must live until the
    // handler returns; the literals in the table do.
    SKLRichEditNotify notice{14, Display(), reinterpret_cast<LPARAM>(text), 0};
    // The notice counts as handled even when the text leads to no channel.
    EXPECT_TRUE(Show().OnRichEditNotify(&notice));
    EXPECT_EQ(host_.records, records);
  }
}

TEST_F(PublicChat, RedPacketNoticesWriteTheirRunsInOrder) {
  // The packet is from another channel, so the line names that channel. With an amount of 0 it
  // announces a new packet.
  Show().AppendRedPacketNotice(u"小红", kChannel + 5, 0, 4242);
  EXPECT_EQ(LastText(), u"#红包通知# 在3000000005频道的小红(4242)为大家发红包啦，快抢啊~");
  const skl::RichRun* id = FindRun(u"4242");
  ASSERT_NE(id, nullptr);
  EXPECT_TRUE(id->link);
  EXPECT_EQ(id->format.color, Argb(RGB(70, 138, 255)));
  host_.records.clear();
  // Runs the link's own callback with its stored value, as a click would, and expects the record
  // that menu item 802 sends.
  id->linkCallback(id->linkValue);
  EXPECT_EQ(host_.records, std::vector<Bytes>{Record(1, {4, 4242})});

  // In the room's own channel the channel number is left out of the sentence.
  Show().AppendRedPacketNotice(u"小红", kChannel, 0, 4242);
  EXPECT_EQ(LastText(), u"#红包通知# 小红(4242)为大家发红包啦，快抢啊~");
  // A non-zero amount changes the sentence to a packet that was caught. Amounts are in hundredths,
  // so 1205 is written as 12.05.
  Show().AppendRedPacketNotice(u"小红", kChannel, 1205, 4242);
  EXPECT_EQ(LastText(), u"#红包通知# 小红抢到飞来的红包12.05Pemba币");

  // The first three numbers are the packet's total, the number of grabbers and the amount one user
  // got; the last four are two pairs of prize id and count.
  struct Case {
    uint32_t total, grabbers, amount, p1, n1, p2, n2;
    std::u16string text;
  };
  // A non-zero total selects the summary, where 10000 becomes 100.00; otherwise the line tells
  // what one user got, 150 becoming 1.50. Prize 99 has no name of its own and is written as a
  // mystery gift.
  const Case cases[] = {
      {10000, 3, 0, 0, 0, 0, 0, u"#红包通知# 小红的100.00元红包， 共有3位用户抢到!"},
      {0, 0, 150, 0, 0, 0, 0, u"小红抢了1.50Pemba币"},
      {0, 0, 150, 24, 2, 0, 0, u"小红抢了1.50Pemba币还抢了2个水晶"},
      {0, 0, 150, 70, 1, 0, 0, u"小红抢了1.50Pemba币还抢了1个雪糕"},
      {0, 0, 150, 99, 1, 0, 0, u"小红抢了1.50Pemba币还抢了1个神秘礼物"},
      {0, 0, 150, 24, 0, 0, 0, u"小红抢了1.50Pemba币"},  // a count of 0 is no prize
  };
  for (const Case& c : cases) {
    Show().AppendRedPacketResultNotice(u"小红", c.total, c.grabbers, c.amount, c.p1, c.n1, c.p2, c.n2);
    EXPECT_EQ(LastText(), c.text);
  }
}

TEST_F(PublicChat, TheHairyCrabCouponIsColouredByItsDiscount) {
  // The last row is a discount without a colour of its own; it gets the same colour as 7折.
  const std::pair<const char16_t*, COLORREF> cases[] = {{u"7折", RGB(212, 136, 255)},
                                                        {u"8折", RGB(75, 158, 255)},
                                                        {u"9折", RGB(44, 255, 253)},
                                                        {u"5折", RGB(212, 136, 255)}};
  for (const auto& [discount, color] : cases) {
    Show().AppendHairyCrabCouponNotice(u"阿蟹", discount);
    EXPECT_NE(LastText().find(u"cicici~恭喜阿蟹获得大闸蟹" + std::u16string(discount) + u"券一张！"),
              std::u16string::npos);
    // The colour is checked on the user's name, which is a run of its own.
    EXPECT_EQ(FindRun(u"阿蟹")->format.color, Argb(color));
  }
}

TEST_F(PublicChat, VotesAndTasksCountOnlyForTheCurrentPerformer) {
  channel_.m_performer.id = 777;
  channel_.m_performer.nick = "\xD6\xF7\xB2\xA5";  // 主播
  KChannelMsg::NotifySingerWinsActivity vote;
  // The vote is for 778 while 777 is performing, so neither a chat line nor a host record may
  // appear.
  vote.set_singerid(778);
  vote.set_flag(1);
  vote.set_username("A");
  const int before = Lines();
  Show().OnNotifySingerWinsActivity(vote);
  EXPECT_EQ(Lines(), before);
  EXPECT_TRUE(host_.records.empty());

  vote.set_singerid(777);
  vote.set_scores(30);
  vote.set_wintimes(2);
  Show().OnNotifySingerWinsActivity(vote);
  EXPECT_EQ(LastText(), u"#评选通知#A(777)恭喜您获得本场胜利，奖励支持票 30，连胜标签 2连胜");
  // The text is compared byte for byte, including the three-space indent and the final line break
  // of the JSON writer.
  EXPECT_EQ(host_.records, std::vector<Bytes>{TextRecord(1, "{\n   \"strSingerName\" : \"A\"\n}\n")});
  host_.records.clear();
  // A lost vote still writes a line but sends nothing to the host, unlike the won one above.
  vote.set_flag(0);
  Show().OnNotifySingerWinsActivity(vote);
  EXPECT_EQ(LastText(), u"#评选通知#A(777)很遗憾本场比赛失利，未获得支持票及连胜标签奖励，请下场再接再厉！");
  EXPECT_TRUE(host_.records.empty());

  KChannelMsg::NotifySingerAccomplish task;
  task.set_singerid(777);
  task.set_type(1);
  Show().OnNotifySingerAccomplish(task);
  EXPECT_EQ(LastText(), u"#活动通知# 小仙女： 主播完成 粉丝打卡任务小星星送上祝福 棒棒哒~");
  // Taken once for both refusals below: a task type that writes no line, and a task of someone who
  // is not performing.
  const int after = Lines();
  task.set_type(3);
  Show().OnNotifySingerAccomplish(task);
  task.set_type(0);
  task.set_singerid(778);
  Show().OnNotifySingerAccomplish(task);
  EXPECT_EQ(Lines(), after);
}

TEST_F(PublicChat, LuckyDoorPrizesShowTheFirstPrizeAndTheExtras) {
  // One row of the prize table. An identity of 1 changes the verb from 抢到了 to 获得了, and coins are
  // in hundredths, so 250 is written as 2.50.
  struct Case {
    int door;
    uint32_t identity, coin, keys, extandid, crystal, candy;
    std::u16string text;
  };
  // The first prize is the coins if there are any, which is why the first row does not mention its
  // 3 keys. Crystals or candy are added after it. Door 7 has no name, so the place stays blank.
  const Case cases[] = {
      {1, 0, 250, 3, 0, 0, 0, u"甲在 五福门中 抢到了 2.50 Pemba币"},
      {6, 1, 0, 3, 0, 2, 0, u"甲在 如意门中 获得了 3 把钥匙和 2 个水晶"},
      {7, 0, 0, 0, 9, 0, 4, u"甲在 中 抢到了 5 花和 4 个糖果"},
  };
  for (const Case& c : cases) {
    KChannelMsg::NotifyChannelRobInfo rob;
    rob.set_nickname("\xBC\xD7");  // 甲
    rob.set_door(static_cast<KChannelMsg::FULINMEN_TYPE>(c.door));
    rob.set_identity(c.identity);
    rob.set_coin(c.coin);
    rob.set_keys(c.keys);
    rob.set_extandid(c.extandid);
    // The extra prize's count and name are set in every row, but they appear only in the row whose
    // extandid is not 0.
    rob.set_extandnum(5);
    rob.set_extandname("\xBB\xA8");  // 花
    rob.set_crystal(c.crystal);
    rob.set_candy(c.candy);
    Show().OnNotifyChannelRobInfo(rob);
    EXPECT_EQ(LastText(), c.text);
  }
}

// The server's common notice: every field's type is tested before it is read.
TEST_F(PublicChat, CommonNoticesReadOnlyFieldsOfTheRightType) {
  // The flag tells whether a line is added at all, because a notice can be accepted and still
  // leave an empty line.
  struct Case {
    const char* json;
    bool written;
    std::u16string text;
  };
  // Bad JSON, a top level that is no object, or a type that is no number drops the whole notice. A
  // wrong field inside an item ends the line at that item: "a" before it stays and "b" after it is
  // lost. An item with flag 2 shows a fixed link text in place of its own.
  const Case cases[] = {
      {R"j({"type":5,"array":[{"color":255,"text":"hi ","flag":0},{"color":65280,"text":"(Bob)","flag":1,"inid":42}]})j",
       true, u"hi (Bob)"},
      {"not json", false, u""},
      {"[1,2]", false, u""},
      {R"j({"type":"x","array":[{"color":1,"text":"a"}]})j", false, u""},
      {R"j({"type":5,"array":[{"color":1,"text":"a"},{"color":1,"text":7},{"color":1,"text":"b"}]})j", true,
       u"a"},
      {R"j({"type":5,"array":[{"color":"red","text":"a"}]})j", true, u""},
      {R"j({"type":5,"array":[{"color":1,"text":"(","flag":1,"inid":3}]})j", true, u"()"},
      {R"j({"type":5,"array":[{"color":1,"text":"8848 go","flag":2}]})j", true, u"前往围观"},
      {R"j({"type":5,"array":[{"color":1,"text":"a","flag":"1"}]})j", true, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const int before = Lines();
    Show().AppendVideoMsgCommon(c.json);
    // A rejected notice leaves the previous line as the newest, so its text must not be compared.
    if (!c.written) {
      EXPECT_EQ(Lines(), before);
      continue;
    }
    ASSERT_EQ(Lines(), before + 1);
    EXPECT_EQ(LastText(), c.text);
  }
  // The brackets become separate runs, so only "Bob" is the link, and it carries the item's inid.
  Show().AppendVideoMsgCommon(R"j({"type":5,"array":[{"color":255,"text":"(Bob)","flag":1,"inid":42}]})j");
  const skl::RichRun* bob = FindRun(u"Bob");
  ASSERT_NE(bob, nullptr);
  EXPECT_TRUE(bob->link);
  EXPECT_EQ(bob->linkValue, 42u);
  EXPECT_EQ(bob->format.color, Argb(255));
  Show().AppendVideoMsgCommon(R"j({"type":5,"array":[{"color":1,"text":"8848 go","flag":2}]})j");
  host_.records.clear();
  // The leading number of the replaced text, 8848, is the link's target and goes out in the same
  // record as a clicked channel number.
  FindRun(u"前往围观")->linkCallback(FindRun(u"前往围观")->linkValue);
  EXPECT_EQ(host_.records, std::vector<Bytes>{Record(1, {18, 8848})});
}

// A picture id of 16 bits or more in the server's notice, through the router as the channel hands
// it over: the id keeps its low 16 bits, as on Windows, and the line is written with a stand-in.
TEST_F(PublicChat, ACommonNoticeWithAPictureIdAboveSixteenBitsIsWrittenAndTheRoomLives) {
  // The low 16 bits are 0 for 65536 and 65535 for the other two, so both ends of the 16-bit range
  // are covered.
  for (const char* id : {"65536", "4294967295", "131071"}) {
    SCOPED_TRACE(id);
    KChannelMsg::NotifyVideoMsgCommon notice;
    notice.set_msg(eNotifyVideoMsgCommon);
    notice.set_dwshowtype(0);
    notice.set_msgjson(std::string(R"j({"type":0,"resourceid":)j") + id +
                       R"j(,"array":[{"color":1,"text":"still here"}]})j");
    const std::string payload = notice.SerializeAsString();
    const int before = Lines();
    // The message enters as serialized bytes, so the routing by message id is tested together with
    // the display.
    DispatchNetMessage(payload.data(), static_cast<int>(payload.size()));
    ASSERT_EQ(Lines(), before + 1);
    const std::vector<skl::RichRun> runs = Display()->GetLineRuns(Lines() - 1);
    // The line needs both parts: a picture run first, even for an id without a picture, and then
    // the text.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NE(runs[0].picture, nullptr);
    EXPECT_EQ(runs[1].text, u"still here");
  }
  // The room window must still be the registered one after all three notices.
  EXPECT_EQ(GetLiveRoomWindow(), room_);
}

TEST_F(PublicChat, TheFansTaskButtonAsksNonFollowersToFollowAndTellsTheHostForFollowers) {
  // The button depends on a performer being present, so one is set before it is switched on.
  channel_.m_performer.id = 777;
  room_->m_publicChat.ShowFansTaskButton(true);
  CSkinObjResBaseCom* button = skl::testing::Find(room_->GetSafeHwnd(), u"Button_FansTask");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->IsVisible());
  // The log is watched from before the click, because the tip's text is read from there.
  orvanta_test::LogTail log;
  EXPECT_TRUE(room_->m_publicChat.OnClick(button));
  EXPECT_TRUE(log.Contains(orvanta_test::Utf8("请先关注主播再做粉丝任务哦！")));
  EXPECT_TRUE(host_.records.empty());

  room_->m_videoShow.GetSingerInfo().SetFollowState(1);
  ASSERT_EQ(room_->m_videoShow.GetSingerInfo().GetFollowState(), 1u);
  // What remains after this must come from the button alone.
  host_.records.clear();  // the anchor panel tells the host the follow state
  EXPECT_TRUE(room_->m_publicChat.OnClick(button));
  EXPECT_EQ(host_.records, std::vector<Bytes>{TextRecord(5, "{\n   \"bSinger\" : false\n}\n")});

  channel_.m_performer.id = 0;  // nobody on the air: hidden whatever the switch says
  room_->m_publicChat.ShowFansTaskButton(true);
  EXPECT_FALSE(button->IsVisible());
}

TEST_F(PublicChat, UnfollowingHidesTheFansTaskSparkle) {
  channel_.m_performer.id = 777;
  room_->m_publicChat.ShowFansTaskButton(true);
  CSkinObjResBaseCom* sparkle = skl::testing::Find(room_->GetSafeHwnd(), u"Animate_FansTask");
  ASSERT_NE(sparkle, nullptr);
  CVideoSingerInfoObj& singer = room_->m_videoShow.GetSingerInfo();
  singer.SetFollowState(1);
  RoomServices().ShowFansTaskAnimation(true);  // the host's record kind 1 code 19
  // The sparkle has to be visible first, or the hiding checked at the end would prove nothing.
  ASSERT_TRUE(sparkle->IsVisible());
  singer.SetFollowState(1);  // following again keeps it
  EXPECT_TRUE(sparkle->IsVisible());
  singer.SetFollowState(0);
  EXPECT_FALSE(sparkle->IsVisible());
}

TEST_F(PublicChat, OnlyTheOwnUsersKickEndsTheProgram) {
  KChannelMsg::NotifyKickUserWithTimeKChannel kick;
  // Someone else's kick reaches the same handler and must leave the program running.
  kick.set_useridlimit(kUser + 1);
  Show().OnNotifyKickUserWithTime(kick);
  EXPECT_FALSE(QuitPosted());
  orvanta_test::LogTail log;
  kick.set_useridlimit(kUser);
  Show().OnNotifyKickUserWithTime(kick);
  EXPECT_TRUE(log.Contains(orvanta_test::Utf8("您已被管理员T出频道")));
  // Asked last, since draining the queue is how the quit is noticed.
  EXPECT_TRUE(QuitPosted());
}

TEST_F(PublicChat, ThePickerShowsTheFreeGridAndInsertsUpToFiveEmoticons) {
  CVideoFaceShowWnd& face = room_->m_publicChat.GetFaceShowWnd();
  face.CreateAndShowUI(room_, Input());
  ASSERT_NE(face.GetSafeHwnd(), nullptr);
  EXPECT_TRUE(face.IsWindowVisible());
  EXPECT_FALSE(face.GetTab()->IsItemVisible(2));
  const auto& items = face.GetGrid().GetItems();
  // The free set has 95 pictures with codes 0 to 94, laid out 16 to a row in cells of 31 pixels.
  // Item 17 is therefore in the second column of the second row, at 31, 31.
  ASSERT_EQ(items.size(), 95u);
  EXPECT_EQ(items[94].code, 94);
  EXPECT_EQ(items[17].cell.left, 31);
  EXPECT_EQ(items[17].cell.top, 31);

  ASSERT_NE(face.GetDrawControl(), nullptr);
  const RECT grid = face.GetDrawControl()->GetRect();
  // Gives the middle of a cell in window coordinates. For 17 the column is 17 % 16 = 1 and the row
  // 17 / 16 = 1, so the point is 46 pixels right of and below the grid's corner.
  auto cellCentre = [&](int i) {
    return POINT{grid.left + 31 * (i % 16) + 15, grid.top + 31 * (i / 16) + 15};
  };
  ASSERT_TRUE(skl::testing::MoveTo(face.GetSafeHwnd(), cellCentre(17)));
  EXPECT_EQ(face.GetGrid().GetHoveredCode(), 17);
  // Cell 100 would be in the seventh row, but the last picture, 94, is in the sixth.
  ASSERT_TRUE(skl::testing::MoveTo(face.GetSafeHwnd(), cellCentre(100)));  // past the last picture
  EXPECT_EQ(face.GetGrid().GetHoveredCode(), -1);
  face.GetGrid().OnLButtonUp(cellCentre(100), true);
  EXPECT_EQ(Input()->GetEmoticonCount(), 0);

  // With Ctrl the picker stays for more picks.
  for (int i = 0; i < 5; ++i) {
    // The mouse is moved first so that the grid has the cell under the pointer when the button is
    // released.
    skl::testing::MoveTo(face.GetSafeHwnd(), cellCentre(i));
    face.GetGrid().OnLButtonUp(cellCentre(i), true);
  }
  EXPECT_EQ(Input()->GetEmoticonCount(), 5);
  EXPECT_TRUE(CBubbleTipsWnd::CurrentText().empty());
  // The sixth pick is over the limit: the input keeps its five emoticons and a tip tells the user
  // why.
  skl::testing::MoveTo(face.GetSafeHwnd(), cellCentre(6));
  face.GetGrid().OnLButtonUp(cellCentre(6), true);
  EXPECT_EQ(Input()->GetEmoticonCount(), 5);
  EXPECT_EQ(CBubbleTipsWnd::CurrentText(), u"输入表情数已达到最大限制");
  // The tip is shared by the whole program, so it is taken down before it can be seen by another
  // test.
  CBubbleTipsWnd::HideBubbleTips();
  EXPECT_EQ(Input()->GetTokenText(), u"【/0】【/1】【/2】【/3】【/4】");
}

TEST_F(PublicChat, TheMembersTabNeedsAMemberAndTheVipButtonsTellTheHost) {
  CVideoFaceShowWnd& face = room_->m_publicChat.GetFaceShowWnd();
  face.CreateAndShowUI(room_, Input());
  ASSERT_NE(face.GetOpenVip(), nullptr);
  // Without a membership the tab shows the offer in place of the pictures, and the grid still
  // holds the 95 free ones.
  face.OnTabChanged(1);
  EXPECT_TRUE(face.GetOpenVip()->IsVisible());
  EXPECT_FALSE(face.GetDrawControl()->IsVisible());
  EXPECT_EQ(face.GetGrid().GetItems().size(), 95u);

  // With a member level the same call swaps the offer for the 59 member pictures, whose codes
  // start at 501.
  me_.m_wMemberLevel = 2;
  face.OnTabChanged(1);
  EXPECT_FALSE(face.GetOpenVip()->IsVisible());
  EXPECT_TRUE(face.GetDrawControl()->IsVisible());
  ASSERT_EQ(face.GetGrid().GetItems().size(), 59u);
  EXPECT_EQ(face.GetGrid().GetItems()[0].code, 501);

  host_.records.clear();
  EXPECT_TRUE(face.OnClick(face.GetVipIntroduce()));
  EXPECT_TRUE(face.OnClick(face.GetVipOpen()));
  EXPECT_EQ(host_.records, (std::vector<Bytes>{Record(1, {15, 1}), Record(1, {15, 0})}));
  EXPECT_EQ(face.GetTab()->GetCurSel(), 0);
}

// The sunshine widget and its choice of 1 or 10 (shown beside it on a click) sit in the strip under
// the display, inside their forms (which clip them): no chat line's name is under them, with the
// chat grown over the scene messages too.
TEST_F(PublicChat, TheSunshineWidgetLeavesEveryChatLineInSight) {
  const HWND room = room_->GetSafeHwnd();
  // Shared edges are allowed, so a control may fill its form completely.
  auto within = [](const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
  };
  // The comparisons are strict, so rectangles that only touch do not count as overlapping.
  auto meets = [](const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  // All rectangles are read again on each call, because the chat's growth moves the layout between
  // the two checks.
  auto check = [&] {
    const RECT display = st::Find(room, u"SKLShowRichEdit_PublicChat")->GetRect();
    const RECT widget = st::Find(room, u"UIForm_Collect_Sun")->GetRect();
    EXPECT_TRUE(within(widget, st::Find(room, u"PublicChat")->GetRect()));
    for (const char16_t* caption : {u"Button_Sun", u"UIForm_Sun", u"Button_Sun1", u"Button_Sun2"}) {
      SCOPED_TRACE(platform::Utf16ToUtf8(caption));
      const RECT r = st::Find(room, caption)->GetRect();
      EXPECT_TRUE(within(r, widget));
      EXPECT_FALSE(meets(r, display));
    }
  };
  check();
  const RECT before = st::Find(room, u"SKLShowRichEdit_PublicChat")->GetRect();
  room_->m_publicChat.OnClick(st::Find(room, u"Button_Up"));
  // Proves that the click really raised the top of the display; otherwise the second check would
  // only repeat the first.
  ASSERT_LT(st::Find(room, u"SKLShowRichEdit_PublicChat")->GetRect().top, before.top);
  check();
}

}  // namespace
