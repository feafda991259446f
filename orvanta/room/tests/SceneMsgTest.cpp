// The scene-message panel on the real room skin: climbing gift lines, one effect hand-over per gift
// through the drop rules, welcome names by id range, and the panel's buttons and host records.
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "KChannelMsg.pb.h"
#include "common/CommonLog.h"
#include "common/SkinContext.h"
#include "common/SkinStartup.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/ProgramContext.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/gifts/effects/GiftEffectInfo.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "orvanta/room/model/ChannelSceneHelper.h"
#include "platform/display/display.h"
#include "platform/skin/skl_richedit.h"
#include "platform/skin/skl_test_api.h"
#include "platform/win/wstr.h"
#include "testing/app_fixture.h"
#include "testing/room_fixture.h"

namespace {

namespace st = skl::testing;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kUser = 10001;
constexpr uint32_t kPerformer = 20002;
constexpr uint64_t kChannel = 3000000000ull;

// Prices and play counts the drop rules read, standing in for the room's catalogue.
class FakeCatalogue : public IGiftCatalogue {
 public:
  bool FindItemPrice(uint32_t itemId, uint32_t* price) const override {
    auto found = prices.find(itemId);
    if (found == prices.end()) return false;
    *price = found->second;
    return true;
  }
  uint32_t GetPlayPicCount(uint32_t itemId, uint32_t /*quantity*/) const override {
    auto found = plays.find(itemId);
    return found == plays.end() ? 0 : found->second;
  }
  std::map<uint32_t, uint32_t> prices, plays;
};

class SceneMessages : public orvanta_test::RoomFixture {
 protected:
  void BeforeRoom() override { channel_.m_performer.id = kPerformer; }
  void SetUp() override {
    RoomFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(panel().Display(), nullptr);
    GetChannelSceneHelper();  // installs itself as the catalogue first, so the fake stays
    SetGiftCatalogue(&catalogue_);
    SetGiftEffectPlayer([this](const GiftEffectInfo& gift) { played_.push_back(gift); });
  }
  void TearDown() override {
    SetGiftEffectPlayer(nullptr);
    SetGiftCatalogue(GetChannelSceneHelper());
    RoomFixture::TearDown();
  }
  CVideoSceneMsgShowObj& panel() { return room_->m_sceneMsg; }

  bool Gift(uint32_t item, uint32_t count, uint32_t presenter = 30003, uint32_t performer = kPerformer,
            uint32_t showEffects = 0) {
    KChannelMsg::NotifyPresentItemKChannel m;
    m.set_presenterid(presenter);
    m.set_performerid(performer);
    m.set_itemid(item);
    m.set_itemnum(count);
    m.set_showeffects(showEffects);
    m.set_presenternickname(std::string(40, 'n'));
    return panel().OnNotifyPresentItem(m);
  }
  // The counts the lines show, flushing until the queue is empty.
  std::vector<uint32_t> FlushAll() {
    std::vector<uint32_t> counts;
    for (int guard = 0; guard < 1000 && !panel().PendingGifts().empty(); ++guard) {
      const int before = panel().Display()->GetLineCount();
      panel().FlushGiftLines();
      const int lines = panel().Display()->GetLineCount();
      if (lines == 0 || (lines == before && before < 100)) break;
      const std::u16string text = panel().Display()->GetLineText(lines - 1);
      counts.push_back(std::stoul(platform::Utf16ToUtf8(text.substr(text.find_last_of(u' ') + 1))));
    }
    return counts;
  }
  std::u16string LastLine() {
    const int lines = panel().Display()->GetLineCount();
    return lines ? panel().Display()->GetLineText(lines - 1) : std::u16string();
  }

  FakeCatalogue catalogue_;
  std::vector<GiftEffectInfo> played_;
};

TEST_F(SceneMessages, AGiftLineClimbsToItsCount) {
  ASSERT_TRUE(Gift(1, 1));
  EXPECT_EQ(FlushAll(), std::vector<uint32_t>{1});
  EXPECT_NE(LastLine().find(u"nnnnnnnn 送给主播 礼物"), std::u16string::npos);
  EXPECT_EQ(LastLine().find(std::u16string(33, u'n')), std::u16string::npos) << "the nick is cut at 32 bytes";

  ASSERT_TRUE(Gift(1, 100));
  const std::vector<uint32_t> counts = FlushAll();
  ASSERT_GE(counts.size(), 5u);
  EXPECT_EQ(std::vector<uint32_t>(counts.begin(), counts.begin() + 5),
            (std::vector<uint32_t>{5, 9, 13, 17, 21}));
  EXPECT_EQ(counts.back(), 100u);
  for (size_t i = 1; i < counts.size(); ++i)
    EXPECT_EQ(counts[i], counts[i - 1] + (100 - counts[i - 1]) / 25 + 1);
  EXPECT_EQ(panel().PendingTotal(), 0u);

  // The timer runs while gifts wait and stops on the step that finds the queue empty.
  auto timerOn = [&] {
    for (const TimerEntry& e : shell_.timers.entries())
      if (e.pCallBack == &panel() && e.nId == 1 && e.bActive) return true;
    return false;
  };
  ASSERT_TRUE(Gift(1, 1));
  EXPECT_TRUE(timerOn());
  panel().OnTimer(1);
  panel().OnTimer(1);
  EXPECT_FALSE(timerOn());
}

TEST_F(SceneMessages, GiftsWaitingBehindMakeTheFrontGiftClimbFaster) {
  ASSERT_TRUE(Gift(1, 10));
  ASSERT_TRUE(Gift(2, 90));
  EXPECT_EQ(panel().PendingTotal(), 100u);
  const std::vector<uint32_t> counts = FlushAll();
  ASSERT_GE(counts.size(), 4u);
  EXPECT_EQ(counts[0], 5u);   // 100 / 25 + 1, not 10 / 25 + 1
  EXPECT_EQ(counts[1], 9u);   // 5 + 95 / 25 + 1
  EXPECT_EQ(counts[2], 10u);  // capped at the gift's count
  EXPECT_EQ(counts[3], 4u);   // the second gift starts over: 90 / 25 + 1
  EXPECT_EQ(counts.back(), 90u);
}

// Counts near 2^32 neither wrap the pending total nor print negative, and the line still reaches its
// count in a few hundred steps before the next gift's lines.
TEST_F(SceneMessages, HugeCountsKeepTheirTotalAndPrintUnsigned) {
  ASSERT_TRUE(Gift(1, 4294967295u));
  ASSERT_TRUE(Gift(2, 2));
  EXPECT_EQ(panel().PendingTotal(), 4294967297ull);
  panel().FlushGiftLines();
  const std::u16string first = LastLine();
  EXPECT_EQ(first.substr(first.find_last_of(u' ')), u" 171798692");  // 4294967297 / 25 + 1
  const std::vector<uint32_t> counts = FlushAll();
  ASSERT_GE(counts.size(), 3u);
  EXPECT_EQ(counts[counts.size() - 3], 4294967295u);
  EXPECT_EQ(std::vector<uint32_t>(counts.end() - 2, counts.end()), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(panel().PendingTotal(), 0u);
}

// A flood keeps the gift being written and the lines waiting first, drops the newcomers (never the
// user's own: it takes the newest other line's place), keeps the total true and logs once.
TEST_F(SceneMessages, AFloodKeepsTheEarliestLinesAndTheUsersOwnAndLogsOnce) {
  orvanta_test::LogTail log;
  ASSERT_TRUE(Gift(1, 100));
  panel().FlushGiftLines();
  const uint32_t ceiling = CVideoSceneMsgShowObj::kMaxPendingGifts, sent = 3 * ceiling;
  for (uint32_t count = 1; count <= sent; ++count) ASSERT_TRUE(Gift(2, count));
  ASSERT_TRUE(Gift(3, 7, kUser));
  const auto& pending = panel().PendingGifts();
  ASSERT_EQ(pending.size(), ceiling);
  EXPECT_EQ(pending.front().itemid, 1u);
  EXPECT_EQ(pending.front().reserved, 5u) << "the line being written goes on where it was";
  uint64_t total = 0;
  for (uint32_t i = 1; i + 1 < ceiling; ++i) EXPECT_EQ(pending[i].itemnum, i) << i;
  EXPECT_EQ(pending.back().presenterid, kUser);
  for (const GiftEffectInfo& gift : pending) total += gift.itemnum;
  EXPECT_EQ(panel().PendingTotal(), total);
  const std::string text = log.Text();
  EXPECT_NE(text.find("[CVideoSceneMsgShowObj] "), std::string::npos);
  EXPECT_EQ(text.find("[CVideoSceneMsgShowObj] "), text.rfind("[CVideoSceneMsgShowObj] ")) << text;
}

TEST_F(SceneMessages, GiftsForOthersOrOfNoItemsAreDropped) {
  EXPECT_FALSE(Gift(1, 5, 30003, kPerformer + 1));
  EXPECT_FALSE(Gift(1, 0));
  EXPECT_TRUE(panel().PendingGifts().empty());
  EXPECT_TRUE(played_.empty());
}

TEST_F(SceneMessages, EveryGiftGoesThroughTheDropRulesOnce) {
  catalogue_.prices = {{19, 19}, {151, 1000}, {5, 1000}};
  catalogue_.plays = {{19, 3}, {151, 4}, {5, 6}};
  struct Case {
    uint32_t item, count, showEffects;
    bool plays;
  } cases[] = {
      {5, 1, 0, true},     {5, 1, 1, false},   // no effect wanted
      {19, 5, 0, false},   {19, 10, 0, true},  // 95 hundredths is too little; ten of anything passes
      {151, 99, 0, false}, {151, 100, 0, true},
      {77, 1, 0, false},  // unknown: passes the price test, but plays 0 times
  };
  for (const Case& c : cases) {
    played_.clear();
    ASSERT_TRUE(Gift(c.item, c.count, 30003, kPerformer, c.showEffects));
    ASSERT_EQ(played_.size(), c.plays ? 1u : 0u) << c.item << " x" << c.count;
    if (c.plays) {
      EXPECT_EQ(played_[0].playcount, catalogue_.plays[c.item]);
      EXPECT_EQ(played_[0].itemnum, c.count);
      EXPECT_EQ(std::string(played_[0].presenternickname), std::string(32, 'n'));
    }
  }
}

TEST_F(SceneMessages, WelcomeNamesFollowTheIdRange) {
  struct Case {
    uint32_t user;
    std::u16string name;
  } cases[] = {
      {1899999999u, u"欢迎 游客9999 进入了频道。"}, {1900000000u, u"欢迎 来自Zelmora的0000 进入了频道。"},
      {1000000000u, u"欢迎 游客0000 进入了频道。"}, {2000000000u, u"Alice 进入了频道。"},
      {999999999u, u"Alice 进入了频道。"},
  };
  for (const Case& c : cases) {
    KChannelMsg::NotifyEnterKChannel m;
    m.set_userid(c.user);
    m.set_channelid(kChannel);
    m.set_name("Alice");
    ASSERT_TRUE(panel().OnNotifyEnter(m));
    const std::u16string line = LastLine();
    EXPECT_EQ(line.substr(line.size() - std::min(line.size(), c.name.size())), c.name) << c.user;
  }
  KChannelMsg::NotifyEnterKChannel other;
  other.set_channelid(kChannel + 1);
  EXPECT_FALSE(panel().OnNotifyEnter(other));
}

TEST_F(SceneMessages, TheDoubleButtonAndTheUsersOwnHornTellTheHost) {
  CSkinObjResBaseCom* button = st::Find(room_->GetSafeHwnd(), u"Button_DoubleOO_In");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(panel().OnClick(button));
  ASSERT_EQ(host_.records.size(), 1u);
  EXPECT_EQ(host_.records[0], (Bytes{14, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0}));

  host_.records.clear();
  ASSERT_TRUE(Gift(151, 1, kUser));
  ASSERT_EQ(host_.records.size(), 1u);
  EXPECT_EQ(host_.records[0], (Bytes{14, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0}));
  host_.records.clear();
  ASSERT_TRUE(Gift(151, 1, kUser + 1));
  EXPECT_TRUE(host_.records.empty());
}

// The double button follows switch 12, the bonus button either of 14 and 15, as the server turns
// them on and off: the switch record reaches the panel through the room's services.
TEST_F(SceneMessages, TheDoubleAndBonusButtonsFollowTheirSwitches) {
  CSkinObjResBaseCom* doubleButton = st::Find(room_->GetSafeHwnd(), u"Button_DoubleOO_In");
  CSkinObjResBaseCom* bonus = st::Find(room_->GetSafeHwnd(), u"Button_Bonus");
  ASSERT_TRUE(doubleButton && bonus);
  struct {
    const char* items;
    bool doubleShown, bonusShown;
  } cases[] = {
      {"double_button:0 bonus_chat:0 bonus_button:0 ", false, false},
      {"double_button:1 ", true, false},
      {"bonus_chat:1 ", true, true},
      {"bonus_chat:0 bonus_button:1 ", true, true},
      {"double_button:0 bonus_button:0 ", false, false},
  };
  for (const auto& c : cases) {
    Bytes packet(78, 0);
    const char key[] = "actionType_keyvalue";
    std::memcpy(packet.data() + 10, key, sizeof key - 1);
    packet.insert(packet.end(), c.items, c.items + std::strlen(c.items));
    packet.push_back(0);
    shell_.switches.OnKeyValue(packet.data(), static_cast<uint32_t>(packet.size()));
    EXPECT_EQ(doubleButton->IsVisible() != 0, c.doubleShown) << c.items;
    EXPECT_EQ(bonus->IsVisible() != 0, c.bonusShown) << c.items;
  }
}

}  // namespace
