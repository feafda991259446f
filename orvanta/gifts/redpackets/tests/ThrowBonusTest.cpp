// The red-packet send form: what a typed amount and count become, the opening requests, the checks
// before a packet goes, and the server's verdict.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "orvanta/gifts/redpackets/RedPacketTexts.h"
#include "orvanta/gifts/redpackets/ThrowBonusInput.h"
#include "orvanta/gifts/redpackets/VideoThrowBonusWnd.h"
#include "orvanta/gifts/redpackets/tests/RedPacketFixture.h"
#include "platform/skin/skl_controls.h"
#include "platform/skin/skl_edit.h"
#include "platform/skin/skl_richedit.h"
#include "platform/skin/skl_test_api.h"
#include "platform/win/find_window.h"

namespace {

namespace st = skl::testing;
using orvanta_test::DrainMessages;
using Check = CThrowBonusInput::Check;

// Every row is rewritten first, and the rewritten text is what gets parsed. "1.2.3" keeps its
// first point and becomes "1.23", read as 123 hundredths. Three decimals survive the rewrite but
// make the parse fail. The row of 32 digits shows that a number past 64 bits stops at UINT64_MAX
// instead of wrapping.
TEST(ThrowBonusInput, TypedAmountsAreRewrittenAndReadAsCoinsAndHundredths) {
  const struct {
    const char16_t* typed;
    const char16_t* shown;
    bool valid;
    uint64_t hundredths;
  } cases[] = {
      {u"05", u"5", true, 500},
      {u".5", u"5", true, 500},
      {u"1.2.3", u"1.23", true, 123},
      {u"1.5", u"1.5", true, 150},
      {u"1.05", u"1.05", true, 105},
      {u"1.234", u"1.234", false, 0},
      {u"0.00", u"0.00", true, 0},
      {u"1a2元", u"12", true, 1200},
      {u"", u"", true, 0},
      {u"99999999", u"99999999", true, 9999999900},  // past 32 bits of hundredths, read as it is
      {u"99999999999999999999999999999999", u"99999999999999999999999999999999", true, UINT64_MAX},
  };
  for (const auto& c : cases) {
    const std::u16string shown = CThrowBonusInput::RewriteAmount(c.typed);
    EXPECT_EQ(shown, c.shown);
    // No valid row expects 7, so a parse that succeeds without writing its result fails the
    // comparison below.
    uint64_t amount = 7;
    EXPECT_EQ(CThrowBonusInput::ParseAmount(shown, &amount), c.valid)
        << std::string(shown.begin(), shown.end());
    if (c.valid) {
      EXPECT_EQ(amount, c.hundredths);
    }
  }
  // 1000 is the highest count taken as typed; the larger ones tried become 999, not 1000. "12.7"
  // is read up to its point, and text without digits gives 0.
  const std::pair<const char16_t*, uint32_t> counts[] = {{u"1000", 1000}, {u"1001", 999}, {u"99999", 999},
                                                         {u"12.7", 12},   {u"", 0},       {u"x", 0}};
  for (auto [text, count] : counts) EXPECT_EQ(CThrowBonusInput::ParseCount(text), count);
}

TEST(ThrowBonusInput, ChecksGoInOrderAndTheMinimumCountFollowsTheAmount) {
  CThrowBonusInput input;
  // Each pair is an amount in hundredths and the minimum count for amounts below it.
  input.SetMinimumList({{1000, 5}, {5000, 10}});
  input.SetAmountText(u"20");  // 2000: the first pair above it is 5000
  EXPECT_EQ(input.MinimumCount(), 10u);
  // 500 hundredths lie below the first pair's 1000, so its count of 5 applies.
  input.SetAmountText(u"5");
  EXPECT_EQ(input.MinimumCount(), 5u);
  input.SetAmountText(u"100");  // no pair is above: the rule stays
  EXPECT_EQ(input.MinimumCount(), 5u);

  // The minimum is 5 in every row. Rows that break two rules pin the order: "1.234" with count 1
  // is also below the minimum, yet the share is reported, and 42949673 with count 0 reports the
  // count. With 50000 packets, an amount of 4294967300 cut to 32 bits would be 4 and fail as a
  // share, so kAboveMaximum proves that the full value is compared.
  const struct {
    const char16_t* amount;
    uint32_t count, balance;
    Check check;
  } cases[] = {
      {u"100", 0, 100000, Check::kNoCount},
      {u"0.00", 10, 100000, Check::kShareTooSmall},
      {u"1", 200, 100000, Check::kShareTooSmall},
      {u"1.234", 1, 100000, Check::kShareTooSmall},
      {u"100", 10, 9999, Check::kBalanceTooLow},
      {u"100", 4, 100000, Check::kBelowMinimum},
      {u"100", 5, 10000, Check::kOk},
      {u"42949672.95", 5, UINT32_MAX, Check::kOk},
      {u"42949672.96", 5, UINT32_MAX, Check::kAboveMaximum},
      {u"42949673", 0, UINT32_MAX, Check::kNoCount},
      {u"42949673", 50000, UINT32_MAX, Check::kAboveMaximum},
  };
  for (const auto& c : cases) {
    input.SetAmountText(c.amount);
    input.SetCount(c.count);
    EXPECT_EQ(input.Verify(c.balance), c.check) << c.count;
  }
}

TEST(ThrowBonusTexts, TheServersRefusalsHaveTheirTexts) {
  const std::pair<uint32_t, const char16_t*> cases[] = {
      {2, u"频道成员不足10人,不能发红包！"},
      {3, u"红包个数不能超过10个！"},
      {4, u"红包个数不能少于10个！"},
      {5, u"红包总Pemba币超过最大值12Pemba币！"},
      {6, u"红包总Pemba币小于最小值12.34Pemba币！"},
      {7, u"红包平均每个Pemba币不足12.34Pemba币！"},
      {8, u"加密频道无法发送红包！"},
      {9, u"当日红包超过12Pemba币上限"},
      {10, u"红包发的过于频繁，1234秒后再发"},
      {11, u"不是Vantor成员不能发红包！"},
      {12, u"未知错误！"},
      {13, u""},
      {255, u""},
  };
  for (auto [code, text] : cases) {
    // The meaning of the limit depends on the code. It is a number of people or packets for 2, 3
    // and 4, and seconds for 10. For 5, 6, 7 and 9 it is hundredths of a coin: 1234 shows as 12.34
    // in the minimum and average texts, but as 12 in the two upper limits.
    const uint32_t limit = code == 2 || code == 3 || code == 4 ? 10 : 1234;
    EXPECT_EQ(GiveResultText(code, limit).str(), text) << code;
  }
}

// Drives the form by sending it the messages its controls would send, then reads the controls back
// by caption. The helpers go through g_pVideoThrowBonusWnd without a null check, so Open has to
// come first.
class ThrowBonus : public orvanta_test::RedPacketFixture {
 protected:
  // The pointer is already null when a test ended with the form closed, as after an accepted
  // packet.
  void TearDown() override {
    if (g_pVideoThrowBonusWnd) g_pVideoThrowBonusWnd->DestroyWindow();
    RedPacketFixture::TearDown();
  }
  // Draining the queue lets messages posted during opening be handled before the test goes on. The
  // global is returned so that a test can check it for null.
  CVideoThrowBonusWnd* Open(uint32_t kind) {
    ShowVideoThrowBonusWnd(room_, kind);
    DrainMessages();
    return g_pVideoThrowBonusWnd;
  }
  HWND Form() { return g_pVideoThrowBonusWnd->GetSafeHwnd(); }
  // Gives null when the control found is not a T, so a wrong type shows up as a missing control.
  template <class T>
  T* Control(const char16_t* caption) {
    return dynamic_cast<T*>(st::Find(Form(), caption));
  }
  // Text typed into a box, as the box reports it.
  void Enter(const char16_t* caption, const char16_t* text) {
    // The box's pointer travels in the message to tell the form which box changed. SendMessageW
    // returns after the form has handled the edit, so a rewritten text can be read straight after
    // Enter.
    auto* edit = Control<CSKLSimpleEditCom>(caption);
    ASSERT_NE(edit, nullptr);
    edit->SetText2(text);
    ::SendMessageW(Form(), WM_SKL_EDITCHANGE, reinterpret_cast<WPARAM>(edit), 0);
  }
  std::u16string Text(const char16_t* caption) {
    auto* c = Control<CSKLTextControlCom>(caption);
    return c ? std::u16string(c->GetText()) : u"<none>";
  }
  // A hidden tip reads as empty whatever text it still holds. A visible tip with empty text looks
  // the same here, so a test that cares must read the control itself.
  std::u16string Error() {
    auto* tip = Control<CSKLTextControlCom>(u"Static_Error_Tips");
    return tip && tip->IsVisible() ? std::u16string(tip->GetText()) : u"";
  }
  // The click is handled inside SendMessageW; the drain then runs whatever the handler posted.
  void Click(const char16_t* caption) {
    ::SendMessageW(Form(), WM_SKL_CLICK, reinterpret_cast<WPARAM>(st::Find(Form(), caption)), 0);
    DrainMessages();
  }
};

TEST_F(ThrowBonus, AnOrdinaryFormAsksForRulesAndPasswordAFansFormFirstForTheFansLevel) {
  ASSERT_NE(Open(CVideoThrowBonusWnd::kOrdinary), nullptr);
  ASSERT_TRUE(WaitFor([&] { return RequestIds().size() >= 2; }));
  EXPECT_EQ(RequestIds(), (std::vector<uint32_t>{eReqChannelRedpacketConfigure, eReqRedPacketDefaultPasswd}));
  RECT roomRect{}, formRect{};
  room_->GetWindowRect(&roomRect);
  g_pVideoThrowBonusWnd->GetWindowRect(&formRect);
  EXPECT_EQ(formRect.left - roomRect.left, 660);
  EXPECT_EQ(formRect.top - roomRect.top, 80);
  EXPECT_FALSE(Control<CSkinObjResBaseCom>(u"Static_13")->IsVisible());
  g_pVideoThrowBonusWnd->DestroyWindow();

  // The fans form puts the performer's id, not the room's channel, into selfchannelid, so it has
  // to be set before the form opens.
  channel_.m_performer.id = 20001;
  ASSERT_NE(Open(CVideoThrowBonusWnd::kFans), nullptr);
  // RequestIds keeps the first form's two requests, so the fans form's three start at index 2.
  ASSERT_TRUE(WaitFor([&] { return RequestIds().size() >= 5; }));
  const std::vector<uint32_t> all = RequestIds();
  EXPECT_EQ(std::vector<uint32_t>(all.begin() + 2, all.end()),
            (std::vector<uint32_t>{eReqFansRedPacketInfoK, eReqChannelRedpacketConfigure,
                                   eReqRedPacketDefaultPasswd}));
  EXPECT_EQ(Request<KChannelMsg::ReqFansRedPacketInfoK>(eReqFansRedPacketInfoK).selfchannelid(), 20001u);
  // Stands for the server's answer; the level appears in the line that the ordinary form keeps
  // hidden.
  g_pVideoThrowBonusWnd->OnFansLevel(3);
  EXPECT_EQ(Text(u"Static_13"), u"3级粉丝就能抢红包了哟");
  EXPECT_EQ(Text(u"Button_ChangeType2"), u"切换为粉丝拼手气红包");
}

TEST_F(ThrowBonus, CountsAndTheServersMinimumsRewriteTheBoxes) {
  Open(CVideoThrowBonusWnd::kOrdinary);
  Enter(u"SimpleEdit_Num", u"1000");
  EXPECT_EQ(Text(u"SimpleEdit_Num"), u"1000");
  Enter(u"SimpleEdit_Num", u"1001");
  EXPECT_EQ(Text(u"SimpleEdit_Num"), u"999");

  // Ten coins are 1000 hundredths. A pair applies only when strictly above the amount, so {1000,
  // 5} is passed over and {5000, 10} gives 10.
  g_pVideoThrowBonusWnd->OnConfigure({{1000, 5}, {5000, 10}});  // the box still says 10 coins
  EXPECT_EQ(Text(u"SimpleEdit_Num"), u"10");
  // One edit changes two boxes: "05" becomes "5", and its 500 hundredths fall under the first
  // pair, so the count drops from 10 to 5.
  Enter(u"SimpleEdit_Price", u"05");
  EXPECT_EQ(Text(u"SimpleEdit_Price"), u"5");
  EXPECT_EQ(Text(u"SimpleEdit_Num"), u"5");
  Enter(u"SimpleEdit_Price", u"1.5");
  EXPECT_EQ(Text(u"Static_11"), u"1.5");
  // 7 differs from the minimum of 5; otherwise the count box would show 5 whether or not the next
  // amount edit wrote to it.
  Enter(u"SimpleEdit_Num", u"7");
  Enter(u"SimpleEdit_Price", u"100");  // no pair above it: the rule stays and the box takes it again
  EXPECT_EQ(Text(u"SimpleEdit_Num"), u"5");
}

TEST_F(ThrowBonus, TheSendButtonChecksInOrderThenSendsTheFormsPacket) {
  // The balance is in hundredths, so this is 100 coins.
  me_.m_dwCoin = 10000;
  // Id 0 means that no performer is on the microphone.
  channel_.m_performer.id = 0;
  Open(CVideoThrowBonusWnd::kFans);
  Click(u"Button_GiveBonus_2");
  EXPECT_EQ(Error(), u"麦上无主播，无法发送粉丝红包");
  g_pVideoThrowBonusWnd->DestroyWindow();

  Open(CVideoThrowBonusWnd::kOrdinary);
  // Amounts under 1000 coins now need at least 3 packets.
  g_pVideoThrowBonusWnd->OnConfigure({{100000, 3}});
  const struct {
    const char16_t *amount, *count, *error;
  } refusals[] = {
      {u"5", u"0", u"红包个数不能为空"},
      {u"0.00", u"10", u"单个红包金额不得少于0.01Pemba币"},
      {u"1", u"200", u"单个红包金额不得少于0.01Pemba币"},
      {u"1.234", u"1", u"单个红包金额不得少于0.01Pemba币"},
      {u"5", u"2", u"红包个数不得少于3个"},
  };
  // The amount has to be entered before the count, because an amount edit puts the minimum into
  // the count box. The other way round, the first row's 0 would become 3 and no longer be refused.
  for (const auto& r : refusals) {
    Enter(u"SimpleEdit_Price", r.amount);
    Enter(u"SimpleEdit_Num", r.count);
    Click(u"Button_GiveBonus_1");
    EXPECT_EQ(Error(), r.error) << std::string(r.amount, r.amount + 1);
  }
  // The last row typed 2, so it was the refusal that wrote 3.
  EXPECT_EQ(Text(u"SimpleEdit_Num"), u"3") << "the count box takes the minimum";

  orvanta_test::LogTail log;
  // 101 coins are 10100 hundredths against a balance of 10000. This refusal comes in a message
  // box, so its text is looked for in the log and not in the tip.
  Enter(u"SimpleEdit_Price", u"101");
  Enter(u"SimpleEdit_Num", u"3");
  Click(u"Button_GiveBonus_1");
  EXPECT_TRUE(log.Contains(orvanta_test::Utf8("对不起，您的Pemba币余额不足，可充值后再来发红包哦。")));
  EXPECT_EQ(HostRecords(1), std::vector<Bytes>{Record(1, {6, 0})}) << "the box's first button recharges";

  // The server's suggestion fills the password box and is sent as it stands if the user leaves it
  // alone.
  g_pVideoThrowBonusWnd->OnDefaultPassword(u"恭喜发财");
  Enter(u"SimpleEdit_Price", u"1.5");
  Enter(u"SimpleEdit_Num", u"3");
  Click(u"Button_GiveBonus_1");
  EXPECT_EQ(Error(), u"");
  // 1.5 coins travel as 150 hundredths, and type 1 is the packet that carries a password.
  auto give = Request<KChannelMsg::ReqGiveChannelRedPacket20160428>(eReqGiveChannelRedPacket20160428);
  EXPECT_EQ(give.coin(), 150u);
  EXPECT_EQ(give.count(), 3u);
  EXPECT_EQ(give.flag(), 0u);
  EXPECT_EQ(give.type(), 1u);
  EXPECT_EQ(give.passwd(), "恭喜发财");
  EXPECT_EQ(give.selfuserid(), kRoomUser);
  EXPECT_EQ(give.selfchannelid(), static_cast<uint32_t>(kRoomChannel));

  Click(u"Button_ChangeType1");  // luck of the draw: the box's text stays home
  EXPECT_EQ(g_pVideoThrowBonusWnd->GetMode(), 0u);
  EXPECT_FALSE(Control<CSkinObjResBaseCom>(u"UIForm_Password")->IsVisible());
  Click(u"Button_GiveBonus_1");
  // The 2 picks the second packet sent, as the first one still carries the password.
  give = Request<KChannelMsg::ReqGiveChannelRedPacket20160428>(eReqGiveChannelRedPacket20160428, 2);
  EXPECT_TRUE(give.passwd().empty());
}

// An amount of 42,949,673 coins or more is 2^32 hundredths or more: it once wrapped to a small
// number, was shown as 0 and refused as a share under 0.01.
TEST_F(ThrowBonus, AnAmountPastWhatTheRequestCarriesIsShownAsTypedAndRefusedAsAboveTheMaximum) {
  // This covers the first row's 4294967200 hundredths. The other rows exceed even this balance, so
  // their error also shows that the maximum is checked before the balance.
  me_.m_dwCoin = UINT32_MAX;
  Open(CVideoThrowBonusWnd::kOrdinary);
  g_pVideoThrowBonusWnd->OnConfigure({{1000, 1}});
  // Cut to 32 bits, 42949673 coins would leave 4 hundredths and 85899346 would leave 8, both too
  // little for 10 packets. 99999999 would leave 1410065308, which passes as an ordinary amount, so
  // the last row catches a wrap that the share check would let through.
  const struct {
    const char16_t *typed, *shown, *error;
    uint32_t sent;  // hundredths in the request; 0: none goes
  } cases[] = {
      {u"42949672", u"42949672", u"", 4294967200u},  // the box holds 8 characters
      {u"42949673", u"42949673", u"红包总Pemba币超过最大值42949672Pemba币！", 0},
      {u"85899346", u"85899346", u"红包总Pemba币超过最大值42949672Pemba币！", 0},
      {u"99999999", u"99999999", u"红包总Pemba币超过最大值42949672Pemba币！", 0},
  };
  // Rises only on rows that send, and so gives Request the number of the packet to read, counted
  // from 1.
  size_t sent = 0;
  for (const auto& c : cases) {
    const std::string name(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed));
    Enter(u"SimpleEdit_Price", c.typed);
    Enter(u"SimpleEdit_Num", u"10");
    EXPECT_EQ(Text(u"Static_11"), c.shown) << name;
    Click(u"Button_GiveBonus_1");
    EXPECT_EQ(Error(), c.error) << name;
    if (c.sent != 0) {
      const auto give =
          Request<KChannelMsg::ReqGiveChannelRedPacket20160428>(eReqGiveChannelRedPacket20160428, ++sent);
      EXPECT_EQ(give.coin(), c.sent) << name;
    }
  }
  // The loop does not look for packets on refused rows, so the total shows that none slipped out.
  const std::vector<uint32_t> ids = RequestIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), eReqGiveChannelRedPacket20160428), 1)
      << "only the amount that fits goes";
}

TEST_F(ThrowBonus, TheServersVerdictShowsItsTextOrClosesTheFormOnSuccess) {
  Open(CVideoThrowBonusWnd::kOrdinary);
  g_pVideoThrowBonusWnd->OnGiveResult(3, 100);
  EXPECT_EQ(Error(), u"红包个数不能超过100个！");
  g_pVideoThrowBonusWnd->OnGiveResult(13, 100);
  // Code 13 has no text of its own, yet the tip is still shown. Error() could not tell that from a
  // hidden tip, so the control is read directly.
  auto* tip = Control<CSKLTextControlCom>(u"Static_Error_Tips");
  EXPECT_TRUE(tip->IsVisible());
  EXPECT_EQ(std::u16string(tip->GetText()), u"");
  // 256 is 0x100: its low byte is 0, the code for success.
  g_pVideoThrowBonusWnd->OnGiveResult(256, 0);  // only the low eight bits count
  DrainMessages();
  EXPECT_EQ(g_pVideoThrowBonusWnd, nullptr);
}

TEST_F(ThrowBonus, APastedPasswordLosesItsLineBreaksAndAFifteenthCharacterBringsBackTheLast) {
  Open(CVideoThrowBonusWnd::kOrdinary);
  auto* box = Control<CSKLRichEditCom>(u"RichEdit_SendPW");
  ASSERT_NE(box, nullptr);
  // The notification lives on the stack, which works because SendMessageW returns only when the
  // form is done with it; a posted message would outlive it.
  auto notify = [&] {
    SKLRichEditNotify n{SKL_RN_TEXTCHANGED, box, 0, 0};
    ::SendMessageW(Form(), WM_SKL_RICHEDITNOTIFY, reinterpret_cast<WPARAM>(&n), 0);
  };
  // The cleaned text is written back to the box and becomes the one that later refusals restore.
  box->SetTokenText(u"恭喜\r\n发财");
  notify();
  EXPECT_EQ(box->GetTokenText(), u"恭喜发财");
  box->SetTokenText(u"123456789012345");
  notify();
  EXPECT_EQ(box->GetTokenText(), u"恭喜发财");
  EXPECT_NE(CBubbleTipsWnd::CurrentText().find(u"口令长度不能大于14"), std::u16string::npos);
  // Even counted as raw text this is 1 + 3 * 4 = 13 characters, within the limit of 14, so the
  // refusal can only come from the number of emoticons.
  box->SetTokenText(u"发【/1】【/2】【/3】");
  ASSERT_EQ(box->GetEmoticonCount(), 3);
  notify();
  EXPECT_EQ(box->GetTokenText(), u"恭喜发财");
  EXPECT_NE(CBubbleTipsWnd::CurrentText().find(u"不能超过2个表情"), std::u16string::npos);
}

}  // namespace

namespace {

// The picker opens on the button's press, not on a click. It is a window of its own, so it is
// found by its title, and its handle is kept to check that it is gone once the form is destroyed.
TEST_F(ThrowBonus, TheFaceButtonOpensThePickerUnderItAndThePickerGoesWithTheForm) {
  Open(CVideoThrowBonusWnd::kOrdinary);
  CSkinObjResBaseCom* face = st::Find(Form(), u"Button_Face");
  ASSERT_NE(face, nullptr);
  ::SendMessageW(Form(), WM_SKL_BUTTONDOWN, reinterpret_cast<WPARAM>(face), 0);
  const HWND picker = ::FindWindowW(nullptr, u"表情");
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(::IsWindowVisible(picker));
  const RECT button = face->GetRect();
  // The button's rectangle is in the form's client coordinates, while GetWindowRect reports the
  // picker in screen coordinates.
  POINT corner{button.left, button.bottom};
  ::ClientToScreen(Form(), &corner);
  RECT shown{};
  ::GetWindowRect(picker, &shown);
  // The left edge is held at 0: a button at screen x -30 would still open the picker at 0. The top
  // simply follows the button's bottom edge.
  EXPECT_EQ(shown.left, std::max<LONG>(corner.x, 0));
  EXPECT_EQ(shown.top, corner.y);
  g_pVideoThrowBonusWnd->DestroyWindow();
  EXPECT_FALSE(::IsWindow(picker));
}

}  // namespace
