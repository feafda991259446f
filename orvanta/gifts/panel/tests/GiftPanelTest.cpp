// The gift panel in the live room window on the real skin: the send checks, the answer's boxes and
// records, the quantity pop-up, the lists' paging and selection, their counts, marks and tips, and
// sending from the package.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "KChannelMsg.pb.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/gifts/GiftMessageHandlers.h"
#include "orvanta/gifts/panel/PackageCatalogue.h"
#include "orvanta/gifts/panel/PresentBox.h"
#include "orvanta/gifts/panel/PresentPanelObj.h"
#include "orvanta/gifts/panel/SceneGiftSource.h"
#include "platform/skin/skl_menu.h"
#include "platform/skin/skl_test_api.h"
#include "sim/channel/ChannelSim.h"
#include "testing/room_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kPerformer = 777;

// The bytes of a host record: 1 and 0, then code and value as little-endian 32-bit words.
// HostCode(14, 12345) is 01 00 0E 00 00 00 39 30 00 00.
Bytes HostCode(uint32_t code, uint32_t value) {
  Bytes b{1, 0};
  for (uint32_t w : {code, value})
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(w >> (8 * i)));
  return b;
}

// The channel connection with its sends written down instead of sent.
class RecordingNet : public CClientNetService {
 public:
  // Only messages that parse as a gift request and carry its message id are kept, so other traffic
  // does not disturb the tests' counts. Without forward it reports success and touches no
  // connection.
  bool Send(const void* data, uint32_t len) override {
    KChannelMsg::RequestPresentItemKChannel request;
    if (request.ParseFromArray(data, static_cast<int>(len)) && request.msg() == eRequestPresentItemKChannel)
      requests.push_back(request);
    return !forward || CClientNetService::Send(data, len);
  }
  std::vector<KChannelMsg::RequestPresentItemKChannel> requests;
  bool forward = false;  // also onto the connection
};

// A gift catalogue the tests fill by hand. Entries are written as {id, {tab, sort, price,
// windowValue, countable}}, with trailing values left at their defaults, so {5, {0, 1}} is gift 5
// on tab 0 with sort 1 and price 100.
class FakeScenes : public ISceneGiftSource {
 public:
  struct Gift {
    uint32_t tab = 0;
    uint32_t sort = 0;
    uint32_t price = 100;
    uint32_t windowValue = 0;
    bool countable = true;
  };
  std::vector<SceneGiftEntry> AvailableGifts(uint32_t tab) const override {
    std::vector<SceneGiftEntry> out;
    for (const auto& [id, g] : gifts)
      if (g.tab == tab) out.push_back({id, g.sort});
    return out;
  }
  uint32_t CurrentWindowValue(uint32_t id) const override {
    auto it = gifts.find(id);
    return it == gifts.end() ? 0 : it->second.windowValue;
  }
  bool FindTip(uint32_t id, SceneGiftTip* tip) const override {
    auto it = gifts.find(id);
    if (it == gifts.end()) return false;
    *tip = SceneGiftTip{u"礼物", it->second.price, 0, it->second.windowValue, 10};
    return true;
  }
  bool CanSelectCount(uint32_t id) const override {
    auto it = gifts.find(id);
    return it != gifts.end() && it->second.countable;
  }
  bool HasTimedGift(uint32_t) const override { return false; }
  std::map<uint32_t, Gift> gifts;
};

// What the panel asks of the room's other panels.
class RoomAsks : public IRoomServices {
 public:
  void ShowMobileDownload() override { calls.push_back("mobile"); }
  void AppendGuestLoginTip(const CString& lead) override {
    calls.push_back("guest " + platform::Utf16ToUtf8(lead.str()));
  }
  std::vector<std::string> calls;
};

// One message box as the hook saw it. The defaulted comparison lets whole vectors of boxes be
// checked, which also fixes their number and order.
struct Box {
  std::string text;
  int buttonSet;
  bool operator==(const Box&) const = default;
};

std::string U8(const char16_t* text) {
  return platform::Utf16ToUtf8(text);
}

class GiftPanel : public orvanta_test::RoomFixture {
 protected:
  // The program folder's resource store, for the icons.
  void BeforeRoom() override {
    const char* programDir = std::getenv("ORVANTA_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    GetSetupConfig()->Load(AnsiToWide(std::string(programDir) + "/Orvanta_setup.ini"));  // the store's key
    // Built after the setup file is loaded, because the store needs the key read from it.
    store_ = std::make_unique<CRcDbManager>(RcDbLocations{std::string(programDir) + "/", ""});
  }
  void SetUp() override {
    RoomFixture::SetUp();
    // A failed ASSERT leaves just the function it stands in, so a failure during the base set-up
    // has to be looked for here before the room is used.
    if (HasFatalFailure()) return;
    SetSceneGiftSource(&scenes_);
    // Stands in for the modal box: the text and button set are noted and boxAnswer_ is returned as
    // the pressed button, so no test waits for a user.
    SetPresentBoxHookForTesting([this](const CString& text, int set) {
      boxes_.push_back({platform::Utf16ToUtf8(text.str()), set});
      return boxAnswer_;
    });
    channel_.m_performer.id = kPerformer;
    me_.m_bGuest = 0;
    // The catalogue is shared between tests, so counts left by an earlier one are set to 0. The
    // ids are copied first, which keeps FindOrInsert out of the loop that walks the same
    // catalogue.
    std::vector<uint32_t> ids;
    for (const auto& entry : GetPackageCatalogue().Items()) ids.push_back(entry.first);
    for (uint32_t id : ids) GetPackageCatalogue().FindOrInsert(id).count = 0;
  }
  void TearDown() override {
    // The hook and the source refer to this fixture's members and are taken away before the room
    // is torn down.
    SetPresentBoxHookForTesting(nullptr);
    SetSceneGiftSource(nullptr);
    RoomFixture::TearDown();
  }
  CPresentPanelObj& panel() { return room_->m_presentPanel; }
  // A sort of 0 changes the count alone and leaves loaded and nSort as they were; another sort
  // also marks the package as loaded, so no data file is needed for it.
  void SetOwned(uint32_t packageId, uint32_t count, int32_t sort = 0) {
    PackageItem& item = GetPackageCatalogue().FindOrInsert(packageId);
    item.count = count;
    if (sort) {
      item.loaded = 1;
      item.nSort = sort;
    }
  }
  // Builds a key-value packet: a 78-byte head with the key from offset 10, then the value and a
  // closing zero. With the 11 characters of "rank_tab:1 " that makes 78 + 11 + 1 = 90 bytes.
  void SwitchPointsCard(bool on) {
    Bytes packet(78, 0);
    const std::string key = "actionType_keyvalue", value = on ? "rank_tab:1 " : "rank_tab:0 ";
    std::copy(key.begin(), key.end(), packet.begin() + 10);
    packet.insert(packet.end(), value.begin(), value.end());
    packet.push_back(0);
    shell_.switches.OnKeyValue(packet.data(), static_cast<uint32_t>(packet.size()));
  }
  std::u16string ComboText() { return panel().GetQuantityCombo()->GetText(); }

  std::unique_ptr<CRcDbManager> store_;
  RecordingNet sent_;
  FakeScenes scenes_;
  std::vector<Box> boxes_;
  int boxAnswer_ = 1;
};

TEST_F(GiftPanel, BindsItsControlsAndShowsTheBalance) {
  ASSERT_NE(panel().GetTabCtrl(), nullptr);
  ASSERT_NE(panel().GetDefaultSceneButton(), nullptr);
  ASSERT_NE(panel().GetQuantityCombo(), nullptr);
  ASSERT_NE(panel().GetPresentButton(), nullptr);
  ASSERT_NE(panel().GetCoinText(), nullptr);
  EXPECT_EQ(GetLivePresentPanel(), &panel());
  // The balance is counted in hundredths, so 12345 shows as 123.45.
  me_.m_dwCoin = 12345;
  RoomServices().UpdatePresentBalance();
  EXPECT_EQ(std::u16string(panel().GetCoinText()->GetText()), u"123.45");
}

// The checks of a send, first failing one wins.
TEST_F(GiftPanel, SendPresentChecksInOrderAndSendsWhatPasses) {
  struct Case {
    const char* name;
    bool guest;
    uint32_t performer;
    // ownedCards is the count of package 115, which backs gift 151.
    uint32_t gift, count, ownedCards;
    std::vector<std::string> asks;
    std::vector<Box> boxes;
    std::u16string bubble;
    uint32_t itemId, itemNum;  // 0: nothing sent
    int payway;
  };
  const std::string noPerformer = U8(u"对不起，当前没有主播在麦上，无法送礼物！");
  const std::string self = U8(u"对不起，不能给自己送礼物！");
  const std::string cards100 = U8(u"积分卡(免费)100张起送哟！请多多参与各类互动玩法免费赠送哦！");
  const std::string owned100 = U8(u"积分卡(免费)100个起送哟！请多多参与各类互动玩法免费赠送哦！");
  // The two card refusals differ in wording: the first is for asking for fewer than 100, even with
  // 500 owned, and the second for owning fewer than 100. Asking for 250 with 120 owned goes out as
  // 120 of item 115 with payway 3: gift 151 is swapped for its package and cut to what is there.
  const Case cases[] = {
      {"gift 28 before the guest check", true, kPerformer, 28, 1, 0, {"mobile"}, {}, u"", 0, 0, 0},
      {"guest", true, kPerformer, 5, 1, 0, {U8(u"guest 游客不可赠送礼物，请")}, {}, u"", 0, 0, 0},
      {"no performer", false, 0, 5, 1, 0, {}, {{noPerformer, 0}}, u"", 0, 0, 0},
      {"to oneself", false, kRoomUser, 5, 1, 0, {}, {{self, 0}}, u"", 0, 0, 0},
      {"no quantity", false, kPerformer, 5, 0, 0, {}, {}, u"请选择赠送礼物的数量。", 0, 0, 0},
      {"no gift", false, kPerformer, 0, 3, 0, {}, {}, u"请选择要赠送的礼物。", 0, 0, 0},
      {"99 cards", false, kPerformer, 151, 99, 500, {}, {{cards100, 0}}, u"", 0, 0, 0},
      {"250 cards, 80 owned", false, kPerformer, 151, 250, 80, {}, {{owned100, 0}}, u"", 0, 0, 0},
      {"250 cards, 120 owned", false, kPerformer, 151, 250, 120, {}, {}, u"", 115, 120, 3},
      {"a gift", false, kPerformer, 5, 12, 0, {}, {}, u"", 5, 12, 0},
  };
  RoomAsks asks;
  SetRoomServices(&asks);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    me_.m_bGuest = c.guest ? 1 : 0;
    channel_.m_performer.id = c.performer;
    SetOwned(115, c.ownedCards);
    // What the previous case left behind is cleared, the bubble included, or its text would be
    // read as this case's answer.
    asks.calls.clear();
    boxes_.clear();
    sent_.requests.clear();
    CBubbleTipsWnd::HideBubbleTips();
    panel().SendPresent(c.gift, c.count);
    EXPECT_EQ(asks.calls, c.asks);
    EXPECT_EQ(boxes_, c.boxes);
    EXPECT_EQ(CBubbleTipsWnd::CurrentText(), c.bubble);
    // A refused send must leave no request at all, so the field checks below do not apply.
    if (c.itemId == 0) {
      EXPECT_TRUE(sent_.requests.empty());
      continue;
    }
    ASSERT_EQ(sent_.requests.size(), 1u);
    const auto& r = sent_.requests[0];
    EXPECT_EQ(r.performerid(), kPerformer);
    EXPECT_EQ(r.itemid(), c.itemId);
    EXPECT_EQ(r.itemnum(), c.itemNum);
    EXPECT_EQ(static_cast<int>(r.payway()), c.payway);
    EXPECT_EQ(r.userid(), kRoomUser);
    EXPECT_EQ(r.channelid(), kRoomChannel);
    EXPECT_EQ(r.idx(), 0u);
  }
  // The recorder is a local of this test and must not stay registered after it ends.
  SetRoomServices(nullptr);
}

// What the effects' combo button does: gift 97 in the count of the gift it follows.
TEST_F(GiftPanel, TheComboSendOfGift97GoesOutAsAnOrdinaryGift) {
  ASSERT_NE(GetLivePresentPanel(), nullptr);
  GetLivePresentPanel()->SendPresent(97, 30);
  ASSERT_EQ(sent_.requests.size(), 1u);
  EXPECT_EQ(sent_.requests[0].itemid(), 97u);
  EXPECT_EQ(sent_.requests[0].itemnum(), 30u);
  EXPECT_EQ(sent_.requests[0].payway(), KChannelMsg::ePayMode_PembaCoin);
}

// The typed quantity and the tab decide what the present button sends.
TEST_F(GiftPanel, ThePresentButtonReadsTheQuantityUpToTheFirstNonDigit) {
  scenes_.gifts = {{5, {0, 1}}};
  // The present button acts on the list of the current tab, so the tab is set along with the
  // selected gift.
  panel().GetTabCtrl()->SetCurSel(0, FALSE);
  panel().GetNormalList().BuildList();
  ASSERT_TRUE(panel().GetNormalList().SelectItem(panel().GetNormalList().FindButton(5)));
  struct Case {
    const char16_t* typed;
    uint32_t sent;  // 0: the tip
  };
  // Digits are read from the start until something else comes: "12abc" gives 12 and "007" gives 7.
  // An empty text and "abc" both give 0, which brings the tip instead of a send.
  for (const Case& c : {Case{u"12abc", 12}, Case{u"", 0}, Case{u"abc", 0}, Case{u"007", 7}}) {
    SCOPED_TRACE(U8(c.typed));
    sent_.requests.clear();
    CBubbleTipsWnd::HideBubbleTips();
    panel().GetQuantityCombo()->SetText2(c.typed);
    panel().OnButtonClick(panel().GetPresentButton());
    if (c.sent == 0) {
      EXPECT_TRUE(sent_.requests.empty());
      EXPECT_EQ(CBubbleTipsWnd::CurrentText(), u"请选择赠送礼物的数量。");
    } else {
      ASSERT_EQ(sent_.requests.size(), 1u);
      EXPECT_EQ(sent_.requests[0].itemnum(), c.sent);
    }
  }
  // On the package tab the same unreadable quantity brings the package wording, so the tab is
  // looked at before the tip is chosen.
  panel().GetTabCtrl()->SetCurSel(2, FALSE);
  panel().GetQuantityCombo()->SetText2(u"x");
  panel().OnButtonClick(panel().GetPresentButton());
  EXPECT_EQ(CBubbleTipsWnd::CurrentText(), u"请选择包裹的数量。");
}

// The answer to a gift: the balance, the boxes and the host records, by RetCode.
TEST_F(GiftPanel, TheAnswerUpdatesTheBalanceOrShowsItsBoxAndOnlyTheRechargeButtonTellsTheHost) {
  struct Case {
    int code;
    int answer;  // the box's pressed button
    std::vector<Box> boxes;
    std::vector<Bytes> records;
  };
  const Box coin{U8(u"对不起，您的账户余额不足，充值后再来支持您喜欢的主播吧！"), 4};
  const Box gold{U8(u"对不起，您的金币余额不足，可充值Pemba币后再来支持您喜欢的主播哦！"), 4};
  const Box shortOf{U8(u"抱歉，道具数量不足了。先听一下音乐，稍后再来支持您喜欢的主播吧！"), 0};
  const Case cases[] = {
      {0, 1, {}, {HostCode(14, 12345)}},
      {1, 1, {coin}, {HostCode(6, 0)}},
      {1, 8, {coin}, {}},
      {7, 1, {gold}, {HostCode(6, 0)}},
      {7, 2, {gold}, {}},
      {6, 1, {{U8(u"您的爵位未达到大神，无法使用此道具！"), 0}}, {}},
      {10, 1, {{U8(u"对不起，您不是该主播的守护，无法赠送守护道具！"), 0}}, {}},
      {11, 1, {{U8(u"请耐心等待上一位追求者表白结束！"), 0}}, {}},
      {13, 1, {shortOf}, {}},
      {15, 1, {shortOf}, {}},
      {2, 1, {}, {}},
      {3, 1, {}, {}},
      {4, 1, {}, {}},
      {5, 1, {}, {}},
      {8, 1, {}, {}},
      {9, 1, {}, {}},
      {12, 1, {}, {}},
      {14, 1, {}, {}},
      {16, 1, {}, {}},
      {100, 1, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("RetCode " + std::to_string(c.code) + " button " + std::to_string(c.answer));
    // Set back to 500 before each case, so a balance of 12345 afterwards can only come from that
    // case's answer.
    me_.m_dwCoin = 500;
    host_.records.clear();
    boxes_.clear();
    boxAnswer_ = c.answer;
    KChannelMsg::ReturnPresentItemKChannel answer;
    answer.set_performerid(kPerformer);
    // The refusals carry a remaining balance as well, which shows that the handler goes by the
    // code and not by the value being there.
    answer.set_remaincoin(12345);
    answer.set_retcode(static_cast<KChannelMsg::RETURN_PRESENT_ITEM_CODE>(c.code));
    GiftMessageHandlers().OnReturnPresentItem(answer);
    EXPECT_EQ(boxes_, c.boxes);
    EXPECT_EQ(host_.records, c.records);
    EXPECT_EQ(me_.m_dwCoin, c.code == 0 ? 12345u : 500u);
  }
  // Code 0 ran first, and the refusals after it left the shown text alone.
  EXPECT_EQ(std::u16string(panel().GetCoinText()->GetText()), u"123.45");  // the last answer that took
  // An answer about an earlier performer changes nothing, not even the balance.
  host_.records.clear();
  // Just the performer differs from the current one. The 500 checked below is what the last case
  // left; taking this answer would make it 1.
  KChannelMsg::ReturnPresentItemKChannel stale;
  stale.set_performerid(kPerformer + 1);
  stale.set_remaincoin(1);
  GiftMessageHandlers().OnReturnPresentItem(stale);
  EXPECT_EQ(me_.m_dwCoin, 500u);
  EXPECT_TRUE(host_.records.empty());
}

// The box runs a modal loop in which the room may close; the recharge still reaches the host.
TEST_F(GiftPanel, TheRoomClosingWhileTheBalanceBoxIsUpLeavesNothingTouched) {
  SetPresentBoxHookForTesting([this](const CString&, int) {
    // The qualified call runs CWnd's own DestroyWindow and bypasses an override in the room class.
    // Draining the messages then lets the close finish before the box returns, so the handler
    // resumes with no room or panel.
    room_->CWnd::DestroyWindow();
    orvanta_test::DrainMessages();
    return 1;
  });
  KChannelMsg::ReturnPresentItemKChannel answer;
  answer.set_performerid(kPerformer);
  answer.set_retcode(KChannelMsg::eReturnPresentI_CoinNotEnough);
  GiftMessageHandlers().OnReturnPresentItem(answer);
  EXPECT_EQ(LiveRoomWindow(), nullptr);
  EXPECT_EQ(GetLivePresentPanel(), nullptr);
  // Button 1 is the recharge button, and its record does not depend on the room, so it goes out
  // although the window is gone.
  EXPECT_EQ(host_.records, (std::vector<Bytes>{HostCode(6, 0)}));
}

TEST_F(GiftPanel, TheQuantityPopUpOffersSevenRowsAboveTheComboAndClosesByChoiceEscOrDeactivation) {
  CSceneNumSelectWnd& pop = panel().GetNumSelect();
  CSkinObjResBaseCom* combo = panel().GetQuantityCombo();
  // The combo toggles the pop-up. Two clicks leave the window created but hidden, which is why the
  // handle is checked apart from the visibility.
  panel().OnButtonClick(combo);  // open
  panel().OnButtonClick(combo);  // the second click closes it
  ASSERT_TRUE(pop.GetSafeHwnd());
  EXPECT_FALSE(pop.IsWindowVisible());
  panel().OnButtonClick(combo);
  ASSERT_NE(pop.GetList(), nullptr);
  EXPECT_TRUE(pop.IsWindowVisible());
  EXPECT_EQ(pop.GetList()->GetItemCount(), 7);
  EXPECT_EQ(std::u16string(pop.GetList()->GetItemText(2, 0)), u"520（我爱你）");
  RECT where{};
  pop.GetWindowRect(&where);
  // The combo's rectangle is relative to the room's client area and must be turned into screen
  // coordinates before it is compared with the window's. The pop-up shares the combo's right edge
  // and ends where the combo begins.
  RECT c = combo->GetRect();
  room_->ClientToScreen(&c);
  EXPECT_EQ(where.right, c.right);
  EXPECT_EQ(where.bottom, c.top);
  EXPECT_EQ(where.right - where.left, 148);
  EXPECT_EQ(where.bottom - where.top, 171);

  // A click that selects nothing leaves it open and the quantity as it was.
  panel().SetQuantity(3);
  // With no row selected OnSelect gets a negative index and returns before hiding the window.
  pop.GetList()->SetSelectedItem(-1);
  pop.SendMessage(WM_SKL_CLICK, reinterpret_cast<WPARAM>(pop.GetList()), 0);
  EXPECT_TRUE(pop.IsWindowVisible());
  EXPECT_EQ(ComboText(), u"3");

  // Row 2 is the third preset, whose item data is 520; the combo gets the bare number without the
  // label's words.
  pop.GetList()->SetSelectedItem(2);
  pop.SendMessage(WM_SKL_CLICK, reinterpret_cast<WPARAM>(pop.GetList()), 0);
  EXPECT_FALSE(pop.IsWindowVisible());
  EXPECT_EQ(ComboText(), u"520");

  panel().OnButtonClick(combo);
  // Esc counts only when the message is addressed to the pop-up itself, so its own handle is
  // filled in.
  MSG esc{pop.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  pop.PreTranslateMessage(&esc);
  EXPECT_FALSE(pop.IsWindowVisible());

  panel().OnButtonClick(combo);
  pop.SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_FALSE(pop.IsWindowVisible());
  panel().OnButtonClick(combo);
  EXPECT_EQ(pop.GetList()->GetItemCount(), 7);  // rebuilt, not added to
}

// Ten gifts with sorts 5, 9, 9, 1, ...: sort descending, ties by id; right pages to the last full
// page, then on to the next tab.
TEST_F(GiftPanel, GiftListsPageSevenAtATimeAndMoveToTheNeighbouringTabAtTheEnds) {
  // Sorts for ids 1 to 10 in turn. Ids 2 and 3 share sort 9 and come out as 2, 3; then follow 10
  // with sort 8, 9 with 7 and so on down to 4 with 1.
  const uint32_t sorts[] = {5, 9, 9, 1, 2, 3, 4, 6, 7, 8};
  for (uint32_t i = 0; i < 10; ++i) scenes_.gifts[i + 1] = {0, sorts[i]};
  CSceneNormalObj& normal = panel().GetNormalList();
  normal.BuildList();
  EXPECT_EQ(normal.ShownOrder(), (std::vector<uint32_t>{2, 3, 10, 9, 8, 1, 7, 6, 5, 4}));
  // Lists the shown order's visible buttons. Buttons off the page still exist but are hidden, so
  // ShownOrder alone does not tell what the user sees.
  auto visible = [&](const CItemListObj& list) {
    std::vector<uint32_t> ids;
    for (uint32_t id : list.ShownOrder())
      if (list.FindButton(id)->IsVisible()) ids.push_back(id);
    return ids;
  };
  EXPECT_EQ(visible(normal), (std::vector<uint32_t>{2, 3, 10, 9, 8, 1, 7}));
  const RECT box = normal.GetPage()->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_SceneList", 0)->GetRect();
  // Gift 3 stands in the second slot. Slots are 49 wide and the button starts 2 inside its slot;
  // its width of 45 leaves 2 on the other side.
  EXPECT_EQ(normal.FindButton(3)->GetRect().left, box.left + 49 + 2);
  EXPECT_EQ(normal.FindButton(3)->GetRect().right - normal.FindButton(3)->GetRect().left, 45);
  CSKLTabCtrlCom* tab = panel().GetTabCtrl();
  tab->SetCurSel(0, FALSE);
  // Ten gifts with seven to a page make 3 the last start that fills the page, so the first click
  // moves from 0 to 3 and not to 7. The second click has no further page and changes the tab.
  panel().OnButtonClick(normal.GetRightButton());
  EXPECT_EQ(normal.GetFirstShown(), 3u);
  EXPECT_EQ(visible(normal).size(), 7u);
  panel().OnButtonClick(normal.GetRightButton());
  EXPECT_EQ(tab->GetCurSel(), 1);
  // The tab is already 1, yet the ordinary list's own left button still pages that list, from 3
  // back to 0.
  panel().OnButtonClick(normal.GetLeftButton());
  EXPECT_EQ(normal.GetFirstShown(), 0u);

  // Exactly seven: right moves on at once; left on the first list does nothing, on the second it
  // goes back to the first.
  scenes_.gifts.clear();
  // The seven gifts now lie on tab 1, so the rebuilt ordinary list is empty while the special one
  // fills exactly one page.
  for (uint32_t id = 1; id <= 7; ++id) scenes_.gifts[id] = {1, id};
  CSceneSpecialObj& special = panel().GetSpecialList();
  special.BuildList();
  normal.BuildList();
  EXPECT_EQ(normal.GetItemCount(), 0u);
  tab->SetCurSel(1, FALSE);
  panel().OnButtonClick(special.GetRightButton());
  EXPECT_EQ(tab->GetCurSel(), 2);
  // The tab stands at 2 and goes to 0, not to 1: the target follows from the list that owns the
  // button, not from the tab that is current.
  panel().OnButtonClick(special.GetLeftButton());
  EXPECT_EQ(tab->GetCurSel(), 0);
  panel().OnButtonClick(normal.GetLeftButton());
  EXPECT_EQ(tab->GetCurSel(), 0);
}

TEST_F(GiftPanel, PackagesPageWithoutLeavingTheLastTabAndLeftFromTheFirstPageGoesBack) {
  CPackageUIObj& packages = panel().GetPackageList();
  CSKLTabCtrlCom* tab = panel().GetTabCtrl();
  for (uint32_t id = 1; id <= 6; ++id) SetOwned(id, 1, static_cast<int32_t>(id));
  packages.BuildList();
  ASSERT_EQ(packages.GetItemCount(), 6u);
  // Six packages do not fill one page, so there is nowhere to go and the start stays at 0.
  panel().OnButtonClick(packages.GetRightButton());
  EXPECT_EQ(packages.GetFirstShown(), 0u);
  for (uint32_t id = 7; id <= 9; ++id) SetOwned(id, 1, static_cast<int32_t>(id));
  packages.BuildList();
  ASSERT_EQ(packages.GetItemCount(), 9u);
  panel().OnButtonClick(packages.GetRightButton());
  // Nine packages give a last full page that starts at 9 - 7 = 2. A further click stays there,
  // since no tab follows this one.
  EXPECT_EQ(packages.GetFirstShown(), 2u);
  panel().OnButtonClick(packages.GetRightButton());
  EXPECT_EQ(packages.GetFirstShown(), 2u);
  tab->SetCurSel(2, FALSE);
  panel().OnButtonClick(packages.GetLeftButton());
  EXPECT_EQ(packages.GetFirstShown(), 0u);
  // At the first page a left click leaves the list for the special gifts' tab.
  panel().OnButtonClick(packages.GetLeftButton());
  EXPECT_EQ(tab->GetCurSel(), 1);
  // Puts the shared counts back to 0; the loaded and nSort values given above stay in the
  // catalogue.
  for (uint32_t id = 1; id <= 9; ++id) SetOwned(id, 0);
}

TEST_F(GiftPanel, SelectingAGiftPresetsTheQuantityAndTheComboAndClearsTheOtherLists) {
  // Gift 6 is the one the source reports as not countable; gift 7 lies on tab 1 to give the other
  // list something to lose.
  scenes_.gifts = {{151, {0, 1}}, {93, {0, 2}}, {5, {0, 3}}, {6, {0, 4, 100, 0, false}}, {7, {1, 1}}};
  CSceneNormalObj& normal = panel().GetNormalList();
  CSceneSpecialObj& special = panel().GetSpecialList();
  normal.BuildList();
  special.BuildList();
  CSKLTabCtrlCom* tab = panel().GetTabCtrl();
  tab->SetCurSel(1, FALSE);
  ASSERT_EQ(panel().OnButtonClick(special.FindButton(7)), 1);
  tab->SetCurSel(0, FALSE);
  ASSERT_EQ(panel().OnButtonClick(normal.FindButton(151)), 1);
  // Gift 151 presets 100, the smallest number of cards that a send accepts, where the other gifts
  // here preset 1.
  EXPECT_EQ(ComboText(), u"100");
  EXPECT_EQ(special.GetSelectedId(), 0u);  // the other list lost its selection
  // A typed number must survive a second click on the same gift, so the preset belongs to a change
  // of selection and not to the click.
  panel().GetQuantityCombo()->SetText2(u"250");
  EXPECT_EQ(panel().OnButtonClick(normal.FindButton(151)), 1);
  EXPECT_EQ(ComboText(), u"250");  // selecting it again changes nothing
  struct Case {
    uint32_t id;
    bool comboEnabled;
  };
  // The combo is off for 93 although the source calls it countable, and off for 6 because the
  // source does not. Gift 5 comes last to show that the combo is switched on again.
  for (const Case& c : {Case{93, false}, Case{6, false}, Case{5, true}}) {
    SCOPED_TRACE(c.id);
    panel().OnButtonClick(normal.FindButton(c.id));
    EXPECT_EQ(normal.GetSelectedId(), c.id);
    EXPECT_EQ(ComboText(), u"1");
    EXPECT_EQ(panel().GetQuantityCombo()->IsEnabled() != 0, c.comboEnabled);
  }
  EXPECT_EQ(normal.GetSelectedButton(), normal.FindButton(5));
}

TEST_F(GiftPanel, CountsAboveAMillionShowInTenThousands) {
  struct Case {
    uint32_t count;
    const char16_t* text;
  };
  // Up to 999999 the count is written out. From 1000000 it is divided by 10000 with the rest
  // dropped: 1234567 gives 123.
  for (const Case& c : {Case{0, u"0"}, Case{999999, u"999999"}, Case{1000000, u"100w+"},
                        Case{1234567, u"123w+"}, Case{2345678, u"234w+"}})
    EXPECT_EQ(FormatItemCount(c.count), CString(c.text)) << c.count;
  scenes_.gifts = {{151, {0, 1}}};
  CSceneNormalObj& normal = panel().GetNormalList();
  normal.BuildList();
  const SceneListItem* card = normal.FindItem(151);
  ASSERT_NE(card, nullptr);
  ASSERT_NE(card->numberText, nullptr);
  // The switch must be on before the counts arrive, because UpdatePointsCardCount returns without
  // showing anything while it is closed.
  SwitchPointsCard(true);
  // A count record: 13 as two bytes, the number of entries as four, then id and count as four
  // bytes each. Package 115 is sent, and its count appears on gift 151.
  Bytes record{13, 0, 1, 0, 0, 0, 115, 0, 0, 0};
  for (int i = 0; i < 4; ++i) record.push_back(static_cast<uint8_t>(2345678u >> (8 * i)));
  RoomServices().ApplyPackageCounts(record.data(), static_cast<uint32_t>(record.size()));
  EXPECT_TRUE(card->numberText->IsVisible());
  EXPECT_EQ(std::u16string(dynamic_cast<CSKLStaticCom*>(card->numberText)->GetText()), u"234w+");
  SwitchPointsCard(false);
}

TEST_F(GiftPanel, ARunningTimeWindowMarksTheGiftAndItsTipTellsThePointsCardsItEarns) {
  // Gift 5 costs 200 and has a window value of 150; gift 6 has none and serves as the unmarked
  // counterpart.
  scenes_.gifts = {{5, {0, 1, 200, 150}}, {6, {0, 2}}};
  CSceneNormalObj& normal = panel().GetNormalList();
  normal.BuildList();
  EXPECT_TRUE(normal.FindItem(5)->upMark->IsVisible());
  EXPECT_FALSE(normal.FindItem(6)->upMark->IsVisible());
  EXPECT_EQ(panel().OnMouseEnter(normal.FindButton(5)), 1);
  EXPECT_EQ(normal.GetHoveredId(), 5u);
  // The timer's handler is called directly, so the test does not have to wait out the rest time.
  normal.OnTimer(kHoverTimer);  // the rest of 800 ms is over
  CSceneTipsWnd& tips = normal.GetTips();
  ASSERT_TRUE(tips.GetSafeHwnd());
  ASSERT_NE(tips.GetText(2), nullptr);
  // Text 2 is the tip's second value line: 150 * 200 / 100 = 300.
  EXPECT_EQ(std::u16string(tips.GetText(2)->GetText()), u"用户获积分卡：300");
  EXPECT_EQ(std::u16string(tips.GetText(5)->GetText()), u"一次送出10个以上触发礼物特效");
  RECT tip{}, icon = ItemScreenRect(room_, normal.FindButton(5));
  tips.GetWindowRect(&tip);
  // Both rectangles are in screen coordinates; the tip ends exactly where the icon begins.
  EXPECT_EQ(tip.bottom, icon.top);
  EXPECT_EQ(panel().OnMouseLeave(normal.FindButton(5)), 1);
  // Leaving the icon destroys the tip instead of hiding it, so the handle itself is gone.
  EXPECT_FALSE(tips.GetSafeHwnd());
}

TEST_F(GiftPanel, SendingFromThePackageTakesOnlyTheSendablePackagesAndNoMoreThanIsOwned) {
  SetOwned(62, 5, 2);
  SetOwned(50, 5, 7);
  CPackageUIObj& packages = panel().GetPackageList();
  // Five of package 50 are owned, so it is not an empty stock that stops the send, and the refusal
  // is silent.
  packages.SendFromPackage(50, 1);
  EXPECT_TRUE(sent_.requests.empty());
  EXPECT_TRUE(boxes_.empty());
  // Twenty asked with five owned sends five, paid as a free package.
  packages.SendFromPackage(62, 20);
  ASSERT_EQ(sent_.requests.size(), 1u);
  EXPECT_EQ(sent_.requests[0].itemid(), 62u);
  EXPECT_EQ(sent_.requests[0].itemnum(), 5u);
  EXPECT_EQ(sent_.requests[0].payway(), KChannelMsg::ePayMode_FreePackage);
  SetOwned(62, 0);
  // An empty package brings a box, unlike the silent refusal of package 50, and the request count
  // is not raised.
  packages.SendFromPackage(62, 1);
  EXPECT_EQ(boxes_, (std::vector<Box>{{U8(u"赠送失败，当前包裹已用完。"), 0}}));
  SetOwned(50, 0);
}

// A package's count from the host: the tab marked new when it grows, the icon gone at 0.
TEST_F(GiftPanel, HostCountsRebuildThePackageListAndMarkTheTab) {
  CPackageUIObj& packages = panel().GetPackageList();
  ASSERT_NE(packages.GetNewMark(), nullptr);
  SetOwned(62, 0, 2);  // named by the data file
  SetOwned(70, 0, 4);
  // Sends a host record with a single entry, the id and its new count, through the same entry
  // point that the room uses.
  auto apply = [](uint32_t id, uint32_t count) {
    Bytes record{13, 0, 1, 0, 0, 0};
    for (uint32_t w : {id, count})
      for (int i = 0; i < 4; ++i) record.push_back(static_cast<uint8_t>(w >> (8 * i)));
    RoomServices().ApplyPackageCounts(record.data(), static_cast<uint32_t>(record.size()));
  };
  apply(62, 3);  // may be the process's first list: never marks
  // Whatever the first count did to the mark is undone, so the mark seen next comes from the
  // growth from 3 to 5.
  packages.GetNewMark()->SetVisible2(FALSE, FALSE, 0);
  apply(62, 5);
  EXPECT_TRUE(packages.GetNewMark()->IsVisible());
  ASSERT_NE(packages.FindItem(62), nullptr);
  EXPECT_EQ(std::u16string(dynamic_cast<CSKLStaticCom*>(packages.FindItem(62)->numberText)->GetText()), u"5");
  panel().GetTabCtrl()->SetCurSel(2, FALSE);
  ASSERT_EQ(panel().OnButtonClick(packages.FindButton(62)), 1);
  EXPECT_EQ(packages.GetSelectedId(), 62u);
  apply(70, 2);  // a package not listed yet: rebuilt, the selection kept
  // The selection is checked by id and by button: a rebuild may make new buttons, and the selected
  // one must be the button now listed for 62.
  EXPECT_EQ(packages.GetSelectedId(), 62u);
  EXPECT_EQ(packages.GetSelectedButton(), packages.FindButton(62));
  // At 0 the item leaves the list, and the selection must go with it or it would name a gift that
  // is no longer shown.
  apply(62, 0);
  EXPECT_EQ(packages.FindItem(62), nullptr);
  EXPECT_EQ(packages.GetSelectedId(), 0u);
  apply(70, 0);
}

// A record of 100,000 counts (within the host link's bounds) rebuilds the list once, after its
// last count, with every count applied.
TEST_F(GiftPanel, ARecordOfManyCountsRebuildsThePackageListOnce) {
  CPackageUIObj& packages = panel().GetPackageList();
  // Package 62 starts listed and 70 unlisted, so the record's last two entries have a visible
  // effect each way.
  SetOwned(62, 1, 2);
  SetOwned(70, 0, 4);
  packages.BuildList();
  ASSERT_NE(packages.FindItem(62), nullptr);
  // With 8 bytes an entry after a head of 6, the record is 800,006 bytes long.
  constexpr uint32_t kEntries = 100000;
  Bytes record{13, 0};
  auto u32 = [&](uint32_t w) {
    for (int i = 0; i < 4; ++i) record.push_back(static_cast<uint8_t>(w >> (8 * i)));
  };
  u32(kEntries);
  // Each of these would rebuild on its own: a count of 0, or a package not listed yet.
  for (uint32_t i = 0; i < kEntries - 2; ++i) {
    u32(100000 + i);
    u32(i % 2);
  }
  u32(70);
  u32(9);
  u32(62);
  u32(0);
  // Taken after the BuildList above, so the difference is due to the record alone.
  const uint32_t builds = packages.GetBuildCount();
  RoomServices().ApplyPackageCounts(record.data(), static_cast<uint32_t>(record.size()));
  EXPECT_EQ(packages.GetBuildCount(), builds + 1);
  EXPECT_EQ(GetPackageCatalogue().GetCount(100001), 1u);
  // The last id of the loop is 199997, which is odd and so has count 1; together with 100001 it
  // checks both ends of the long run.
  EXPECT_EQ(GetPackageCatalogue().GetCount(100000 + kEntries - 3), 1u);
  EXPECT_EQ(packages.FindItem(62), nullptr);
  ASSERT_NE(packages.FindItem(70), nullptr);
  EXPECT_EQ(std::u16string(dynamic_cast<CSKLStaticCom*>(packages.FindItem(70)->numberText)->GetText()), u"9");
  // The same layout with one entry: package 70 with count 0, which takes it off the list.
  const Bytes one{13, 0, 1, 0, 0, 0, 70, 0, 0, 0, 0, 0, 0, 0};
  RoomServices().ApplyPackageCounts(one.data(), static_cast<uint32_t>(one.size()));
  EXPECT_EQ(packages.GetBuildCount(), builds + 2);  // a record of one count still rebuilds at once
  EXPECT_EQ(packages.FindItem(70), nullptr);
}

// The road a user takes against channel-sim: the entered room, a gift picked in the list, the
// present button; the server's answer sets the balance and the host is told it.
TEST_F(GiftPanel, APickedGiftReachesTheChannelServerAndItsAnswerSetsTheBalance) {
  sim::ChannelSim server;
  std::mutex mu;
  std::vector<std::string> gifts;
  // The sink and the waiting test share the gifts list, so both sides take the lock.
  server.SetEventSink([&](const std::string& line) {
    std::lock_guard<std::mutex> lock(mu);
    // The prefix "message 8212 " is 13 characters long; what follows is the message body as hex
    // digits.
    if (line.rfind("message 8212 ", 0) == 0) gifts.push_back(line.substr(13));
  });
  ASSERT_TRUE(server.Start());
  server.SetEnterResult(KChannelMsg::JC_ALLOW, kPerformer);
  // Requests must now really leave through the connection and not just be noted.
  sent_.forward = true;
  const std::string port = std::to_string(server.Port());
  sent_.SetServerList("127.0.0.1", port.c_str());
  sent_.ConnectNextServer();
  auto pumpUntil = [&](const std::function<bool()>& done) {
    return ServeUntil(done, std::chrono::seconds(20));
  };
  auto received = [&](uint32_t id) {
    for (uint32_t m : server.MessageIds())
      if (m == id) return true;
    return false;
  };
  // This request goes out once the room has been entered; clicking earlier would find no performer
  // to send to.
  ASSERT_TRUE(pumpUntil([&] { return received(eRequestPresentItemInfoListKChannel); }));  // entered
  ASSERT_EQ(channel_.PerformerId(), kPerformer);

  scenes_.gifts = {{5, {0, 1}}};
  panel().GetNormalList().BuildList();
  panel().GetTabCtrl()->SetCurSel(0, FALSE);
  // The clicks go to the room window as messages, so its routing to the panel is tested too, which
  // the direct OnButtonClick calls elsewhere leave out.
  room_->SendMessage(WM_SKL_CLICK, reinterpret_cast<WPARAM>(panel().GetNormalList().FindButton(5)), 0);
  room_->SendMessage(WM_SKL_CLICK, reinterpret_cast<WPARAM>(panel().GetPresentButton()), 0);
  ASSERT_TRUE(pumpUntil([&] {
    std::lock_guard<std::mutex> lock(mu);
    return !gifts.empty();
  }));
  std::string bytes;
  // Two hex digits make one byte, so "0a05" becomes the bytes 10 and 5.
  for (size_t i = 0; i + 1 < gifts[0].size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(gifts[0].substr(i, 2), nullptr, 16)));
  KChannelMsg::RequestPresentItemKChannel request;
  ASSERT_TRUE(request.ParseFromString(bytes));
  EXPECT_EQ(request.performerid(), kPerformer);
  EXPECT_EQ(request.itemid(), 5u);
  // No quantity was typed: 1 is what selecting the gift put into the combo.
  EXPECT_EQ(request.itemnum(), 1u);
  EXPECT_EQ(request.payway(), KChannelMsg::ePayMode_PembaCoin);
  EXPECT_EQ(request.userid(), kRoomUser);
  EXPECT_EQ(request.channelid(), kRoomChannel);

  // Earlier records are dropped, so the one awaited below must come from this answer.
  host_.records.clear();
  ASSERT_TRUE(server.Execute("send-msg ReturnPresentItemKChannel performerid: " + std::to_string(kPerformer) +
                             " itemid: 5 itemnum: 1 remaincoin: 12345 RetCode: eReturnPresentI_Okay"));
  const Bytes told = HostCode(14, 12345);
  ASSERT_TRUE(pumpUntil([&] {
    // Looks through the records instead of comparing the whole list, since others may arrive while
    // the loop is pumping.
    for (const Bytes& r : host_.records)
      if (r == told) return true;
    return false;
  }));
  EXPECT_EQ(me_.m_dwCoin, 12345u);
  EXPECT_EQ(std::u16string(panel().GetCoinText()->GetText()), u"123.45");
  // The connection belongs to the fixture and outlives the local server, so it is closed while the
  // server is still there.
  sent_.Disconnect();
}

}  // namespace
