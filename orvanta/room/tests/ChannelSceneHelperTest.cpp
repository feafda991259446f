// The gift catalogue: its four sources, the tiers and minimum counts, availability on a clock of the
// test's own, the time windows and their timer, and hostile host packets and web lists.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/ProgramContext.h"
#include "orvanta/app/web/HttpObserver.h"
#include "orvanta/room/model/ChannelSceneHelper.h"
#include "platform/display/display.h"
#include "testing/app_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using orvanta_test::Utf8;

void Put(Bytes& b, uint32_t v, int n = 4) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::string Item(uint32_t id, uint32_t tab, uint32_t p1, uint32_t p10, uint32_t p30, uint32_t p3344,
                 const char* extra = "hight=\"160\"") {
  char line[512];
  std::snprintf(
      line, sizeof line,
      "<sceneitem sceneid=\"%u\" nTabIndex=\"%u\" PicNum=\"6\" width=\"160\" %s offx=\"1\" offy=\"2\" "
      "playNum1=\"%u\" playNum10=\"%u\" playNum30=\"%u\" playNum66=\"0\" playNum188=\"0\" "
      "playNum520=\"0\" playNum1314=\"7\" playNum3344=\"%u\" cicleBegin=\"0\" cicleEnd=\"5\"/>\n",
      id, tab, extra, p1, p10, p30, p3344);
  return line;
}

class SceneCatalogue : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::display::StartHeadless(); }
  void SetUp() override {
    context_.SetHostWindow(host_.hwnd());
    helper_.SetClockForTesting([this] { return now_; });
    path_ = (std::filesystem::temp_directory_path() / "scene_catalogue_test.xml").string();
  }
  void TearDown() override {
    std::filesystem::remove(path_);
    // The scene-list request runs on a thread of its own; none may outlive the test.
    orvanta_test::WaitForHttpRequests();
  }

  void WriteXml(const std::string& body, const char* root = "Scene_Config") {
    std::ofstream(path_) << "<?xml version=\"1.0\"?>\n<" << root << ">\n" << body << "</" << root << ">\n";
  }
  void ItemList(std::vector<std::vector<uint32_t>> items) {
    KChannelMsg::ReturnPresentItemInfoListKChannel list;
    for (const auto& i : items) {
      auto* info = list.add_arryiteminfos();
      info->set_itemid(i[0]);
      info->set_price(i[1]);
      if (i.size() > 2) info->set_starttime(i[2]);
      if (i.size() > 3) info->set_endtime(i[3]);
    }
    helper_.OnReturnPresentItemInfoList(list);
  }
  bool SceneList(const std::string& json) {
    return helper_.OnSceneListReply(true, reinterpret_cast<const unsigned char*>(json.data()), json.size());
  }
  const TimerEntry* Timer() const {
    for (const TimerEntry& e : shell_.timers.entries())
      if (e.pCallBack == &helper_ && e.nId == 1 && e.bActive) return &e;
    return nullptr;
  }

  orvanta_test::ShellSingletons shell_;
  orvanta_test::FakeHost host_;
  CProgramContext context_;
  CChannelSceneHelper helper_;
  uint32_t now_ = 1000;
  std::string path_;
};

TEST_F(SceneCatalogue, TheItemListRebuildsTheMapAsksTheHostAndReadsTheSceneFile) {
  ItemList({{1, 500}, {999, 100}});
  ItemList({{2, 300, 5, 6}});
  EXPECT_EQ(host_.records.back(), Bytes({7, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0x21, 0x87, 0, 0, 0, 0}));
  EXPECT_EQ(helper_.FindSceneItem(999), nullptr);  // the first list is gone
  const SceneItemInfo* two = helper_.FindSceneItem(2);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->listed, 1);
  EXPECT_EQ(two->price, 300u);
  EXPECT_EQ(two->starttime, 5u);
  EXPECT_EQ(two->endtime, 6u);
  EXPECT_EQ(helper_.GetItemPrice(2), 300u);
  EXPECT_EQ(helper_.GetItemPrice(12345), 0u);
  EXPECT_EQ(helper_.GetSceneName(12345), u"礼物");

  // The file the build lays beside the program describes the placeholder gifts.
  const char* programDir = std::getenv("ORVANTA_PROGRAM_DIR");
  ASSERT_NE(programDir, nullptr);
  ASSERT_TRUE(helper_.LoadSceneConfigXml(std::string(programDir) + "/data/scene_xml.xml"));
  for (uint32_t id : {1u, 7u, 85u, 90u}) {
    ASSERT_NE(helper_.FindSceneItem(id), nullptr) << id;
    EXPECT_EQ(helper_.FindSceneItem(id)->PicNum, 6u);
  }
  EXPECT_EQ(helper_.FindSceneItem(7)->nTabIndex, 1u);
}

TEST_F(SceneCatalogue, TiersAndMinimumCountsFollowTheSceneFile) {
  WriteXml(Item(1, 0, 3, 4, 5, 9) + Item(2, 1, 3, 0, 0, 0) + Item(3, 0, 0, 0, 8, 0) +
           Item(151, 0, 3, 4, 0, 0) + Item(4, 0, 3, 4, 0, 0, "") /* no "hight": skipped */ +
           Item(5, 0, 0, 0, 0, 0));
  ItemList({{1, 100}, {2, 99}, {3, 1000}, {151, 1000}});
  ASSERT_TRUE(helper_.LoadSceneConfigXml(path_));
  EXPECT_EQ(helper_.FindSceneItem(4), nullptr);
  EXPECT_EQ(helper_.FindSceneItem(1)->offy, 2u);
  struct {
    uint32_t quantity, plays;
  } tiers[] = {{0, 3},  {9, 3},  {10, 4},   {29, 4},   {30, 5},
               {65, 5}, {66, 0}, {3343, 7}, {3344, 9}, {100000, 9}};
  for (const auto& t : tiers) EXPECT_EQ(helper_.GetPlayPicCount(1, t.quantity), t.plays) << t.quantity;
  EXPECT_EQ(helper_.GetPlayPicCount(77, 1), 0u);
  struct {
    uint32_t item, minimum;
  } minimums[] = {{1, 1}, {2, 1314}, {3, 30}, {151, 100}, {5, 1314}, {77, 10}};
  for (const auto& m : minimums) EXPECT_EQ(helper_.GetMinPlayCount(m.item), m.minimum) << m.item;
  EXPECT_TRUE(helper_.HasTimedItemInTab0() == false && helper_.HasTimedItemInTab1() == false);
  ItemList({{2, 99, 0, 50}});
  helper_.LoadSceneConfigXml(path_);
  EXPECT_FALSE(helper_.HasTimedItemInTab0());
  EXPECT_TRUE(helper_.HasTimedItemInTab1());
}

TEST_F(SceneCatalogue, AWrongRootOrAMissingFileIsRefused) {
  WriteXml(Item(1, 0, 1, 1, 1, 1), "Other");
  EXPECT_FALSE(helper_.LoadSceneConfigXml(path_));
  EXPECT_FALSE(helper_.LoadSceneConfigXml(path_ + ".missing"));
  EXPECT_EQ(helper_.FindSceneItem(1), nullptr);
}

TEST_F(SceneCatalogue, AvailabilityNeedsAllThreeListsAndTheOfferPeriod) {
  ItemList({{1, 100}, {2, 100, 1000, 0}, {3, 100, 0, 1000}, {4, 100, 999, 1001}, {55, 100}, {6, 100}});
  WriteXml(Item(1, 0, 1, 1, 1, 1) + Item(2, 0, 1, 1, 1, 1) + Item(3, 0, 1, 1, 1, 1) + Item(4, 0, 1, 1, 1, 1) +
           Item(6, 0, 1, 1, 1, 1));
  helper_.LoadSceneConfigXml(path_);
  ASSERT_TRUE(SceneList(R"({"version":1,"pSceneList":[
      {"sceneId":1,"sceneName":"\u73ab\u7470","visiblePC":true,"sort":3},{"sceneId":2,"sceneName":"a","visiblePC":true,"sort":1},
      {"sceneId":3,"sceneName":"b","visiblePC":true,"sort":1},{"sceneId":4,"sceneName":"c","visiblePC":true,"sort":1},
      {"sceneId":55,"sceneName":"d","visiblePC":true,"sort":1},{"sceneId":6,"sceneName":"e","visiblePC":false,"sort":1}]})"));
  struct {
    uint32_t item;
    bool available;
  } cases[] = {{1, true}, {2, false}, {3, false}, {4, true}, {55, false} /* no scene file entry */,
               {6, false}};
  for (const auto& c : cases)
    EXPECT_EQ(helper_.FindSceneItem(c.item)->IsAvailableAt(1000), c.available) << c.item;
  EXPECT_TRUE(helper_.FindSceneItem(2)->IsAvailableAt(1001));
  EXPECT_EQ(helper_.GetSceneName(1), u"玫瑰");
  EXPECT_EQ(helper_.FindSceneItem(1)->sort, 3u);
}

TEST_F(SceneCatalogue, ASceneListMemberOfTheWrongTypeEndsTheReadingThere) {
  ItemList({});
  const std::string longName(40, 'x');
  SceneList(R"({"pSceneList":[{"sceneId":0,"sceneName":"zero","visiblePC":true,"sort":1},
      {"sceneId":7,"sceneName":")" +
            longName + R"(","visiblePC":true,"sort":1},
      {"sceneId":8,"sceneName":5,"visiblePC":true,"sort":1},{"sceneId":9,"sceneName":"n","visiblePC":true,"sort":1}]})");
  EXPECT_EQ(helper_.FindSceneItem(0), nullptr);
  ASSERT_NE(helper_.FindSceneItem(7), nullptr);
  EXPECT_EQ(std::string(helper_.FindSceneItem(7)->sceneName), std::string(32, 'x'));
  EXPECT_EQ(helper_.FindSceneItem(8), nullptr);
  EXPECT_EQ(helper_.FindSceneItem(9), nullptr);
  for (const char* garbage : {"", "{", "[1,2]", R"({"pSceneList":{"sceneId":1}})", R"({"pSceneList":[1]})"})
    EXPECT_TRUE(SceneList(garbage)) << garbage;
  EXPECT_TRUE(helper_.OnSceneListReply(false, nullptr, 0));
}

TEST_F(SceneCatalogue, HostValuesAreReadOnlyAsFarAsThePacketGoes) {
  ItemList({{5, 100}});
  Bytes packet = {0x21, 0x88, 0, 0, 0, 0};
  Put(packet, 65535, 2);
  Put(packet, 5);
  Put(packet, 777);
  Put(packet, 1, 1);
  Put(packet, 0x1234, 2);
  Put(packet, 99);
  packet.push_back(0);  // a stray byte, not a whole entry
  helper_.UpdateItemsFromHost(packet.data(), static_cast<uint32_t>(packet.size()));
  const SceneItemInfo* five = helper_.FindSceneItem(5);
  EXPECT_EQ(five->fateValue, 777u);
  EXPECT_EQ(five->extFlag, 1);
  EXPECT_EQ(five->extShort, 0x1234);
  EXPECT_EQ(five->extValue, 99u);
  helper_.UpdateItemsFromHost(packet.data(), 7);  // shorter than its header
  EXPECT_EQ(helper_.Items().size(), 1u);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

Bytes WindowRecord(uint32_t count, const std::vector<std::vector<uint32_t>>& entries) {
  Bytes p = {0x24, 0x41};
  for (uint32_t v : {0u, 255u, 5u, count, 0u}) Put(p, v);
  for (const auto& e : entries)
    for (uint32_t v : e) Put(p, v);  // start, end, type, value, item
  return p;
}

TEST_F(SceneCatalogue, TimeWindowsAreAppendedAndArmTheBoundaryTimer) {
  ItemList({{5, 100}, {6, 100}});
  auto send = [this](const Bytes& p) {
    helper_.SetItemTimeWindows(p.data(), static_cast<uint32_t>(p.size()));
  };
  send(WindowRecord(0xFFFFFFFF, {{900, 1100, 4, 3, 5},
                                 {1200, 1300, 4, 8, 6},
                                 {1, 2, 4, 9, 6},  // ended: not kept
                                 {900, 1100, 3, 4, 6},
                                 {900, 1100, 4, 4, 77}}));
  ASSERT_NE(Timer(), nullptr);
  EXPECT_EQ(Timer()->dwInterval, (100u + 5) * 1000);  // the end of item 5's window is nearest
  EXPECT_EQ(helper_.FindSceneItem(5)->GetWindowValueAt(1000), 3u);
  EXPECT_EQ(helper_.FindSceneItem(5)->GetWindowValueAt(1100), 0u);
  EXPECT_EQ(helper_.FindSceneItem(6)->windows.size(), 1u);  // type 3 dropped
  EXPECT_EQ(helper_.FindSceneItem(77), nullptr);

  // Today's windows and tomorrow's in two records: the item keeps both, and a window it holds
  // already is not added again, so a record sent twice does not fill the item's windows; where
  // windows overlap, the one held first answers.
  send(WindowRecord(2, {{2000, 2100, 4, 7, 5}, {900, 1100, 4, 3, 5}}));
  send(WindowRecord(1, {{950, 1100, 4, 9, 5}}));
  const SceneItemInfo* five = helper_.FindSceneItem(5);
  ASSERT_EQ(five->windows.size(), 3u);
  EXPECT_EQ(five->GetWindowValueAt(1000), 3u);
  EXPECT_EQ(five->GetWindowValueAt(2050), 7u);
  EXPECT_EQ(helper_.FindSceneItem(6)->windows.size(), 1u);

  now_ = 1150;  // the timer recomputes from every window: item 6 starts in 50 s
  helper_.OnTimer(1);
  ASSERT_NE(Timer(), nullptr);
  EXPECT_EQ(Timer()->dwInterval, (50u + 5) * 1000);
  send(WindowRecord(0, {}));  // a record drops the windows that have ended
  EXPECT_EQ(five->windows.size(), 1u);
  now_ = 5000;
  helper_.OnTimer(1);
  EXPECT_EQ(Timer(), nullptr);

  // A boundary 50 days out wakes the catalogue within a day (in 32 bits it would wrap).
  send(WindowRecord(1, {{now_ + 50 * 86400, now_ + 51 * 86400, 4, 1, 6}}));
  ASSERT_NE(Timer(), nullptr);
  EXPECT_EQ(Timer()->dwInterval, 86400u * 1000);
  // One whose interval wraps to 0 ms in 32 bits ((d + 5) * 1000 = 2^32 * 125) still arms a day.
  ItemList({{6, 100}});
  send(WindowRecord(1, {{now_ + (1u << 29) - 5, now_ + (1u << 29), 4, 1, 6}}));
  ASSERT_NE(Timer(), nullptr);
  EXPECT_EQ(Timer()->dwInterval, 86400u * 1000);

  ItemList({{5, 100}});  // a new list empties the windows; a record all in the past arms nothing
  helper_.OnTimer(1);
  EXPECT_EQ(Timer(), nullptr);
  send(WindowRecord(1, {{1, 2, 4, 9, 5}}));
  EXPECT_TRUE(helper_.FindSceneItem(5)->windows.empty());
  EXPECT_EQ(Timer(), nullptr);
  helper_.SetItemTimeWindows(WindowRecord(1, {}).data(), 21);  // shorter than its header
}

// A host that sends its whole set again and again, or more windows than any gift has, leaves each
// item's list bounded, with one log line for the burst; the oldest windows stay.
TEST_F(SceneCatalogue, RepeatedAndOverflowingWindowRecordsStayFlat) {
  ItemList({{5, 100}, {6, 100}});
  std::vector<std::vector<uint32_t>> entries;
  for (uint32_t i = 0; i < 3000; ++i) entries.push_back({2000 + i, 3000 + i, 4, i + 1, i % 2 ? 5u : 6u});
  const Bytes record = WindowRecord(3000, entries);
  orvanta_test::LogTail log;
  for (int i = 0; i < 100; ++i)
    helper_.SetItemTimeWindows(record.data(), static_cast<uint32_t>(record.size()));
  for (uint32_t item : {5u, 6u}) {
    const auto& windows = helper_.FindSceneItem(item)->windows;
    ASSERT_EQ(windows.size(), CChannelSceneHelper::kMaxWindowsPerItem);
    EXPECT_EQ(windows.front().start, item == 6 ? 2000u : 2001u);  // the oldest kept
  }
  EXPECT_EQ(Count(log.Text(), Utf8("礼物时段已达每项上限")), 1u);
  // A record within the ceiling ends the burst; the next overflow is logged again.
  helper_.SetItemTimeWindows(WindowRecord(0, {}).data(), 22);
  helper_.SetItemTimeWindows(record.data(), static_cast<uint32_t>(record.size()));
  EXPECT_EQ(Count(log.Text(), Utf8("礼物时段已达每项上限")), 2u);
}

TEST(SceneCatalogueRules, SomeGiftsAreAlwaysSentOneAtATime) {
  for (uint32_t id : {37u, 48u, 59u, 81u, 86u, 94u, 113u, 126u, 127u})
    EXPECT_FALSE(CanSelectItemCount(id)) << id;
  for (uint32_t id : {1u, 93u, 128u}) EXPECT_TRUE(CanSelectItemCount(id)) << id;
}

}  // namespace
