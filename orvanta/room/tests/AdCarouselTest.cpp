// The ad carousel's model: list order, the rest-and-slide rhythm, where a click lands, and which
// picture names may be written into the ad folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvanta/room/lists/AdCarousel.h"

namespace {

std::string Reply(const std::string& list) {
  return R"({"code":0,"error":"","data":{"list":[)" + list + "]}}";
}

std::string Ad(int id, int priority, const std::string& url = "") {
  return R"({"id":")" + std::to_string(id) + R"(","title":"t","pic":"ads/)" + std::to_string(id) +
         R"(.png","url":")" + url + R"(","priority":")" + std::to_string(priority) + R"("})";
}

std::vector<int> Ids(const CAdCarousel& c) {
  std::vector<int> ids;
  for (const AdItem& ad : c.Ads()) ids.push_back(ad.id);
  return ids;
}

TEST(AdCarousel, AdsSortByPriorityThenIdAndABadListChangesNothing) {
  CAdCarousel c;
  ASSERT_TRUE(c.ReadList(Reply(Ad(5, 3) + "," + Ad(9, 7) + "," + Ad(2, 7))));
  EXPECT_EQ(Ids(c), (std::vector<int>{2, 9, 5}));
  EXPECT_EQ(c.Ads()[0].pic, "ads/2.png");
  for (const std::string& bad :
       {std::string("garbage"), std::string(R"({"code":0,"error":"","data":{}})"),
        Reply(Ad(1, 1) + R"(,{"id":4,"title":"t","pic":"p","url":"","priority":"1"})")})
    EXPECT_FALSE(c.ReadList(bad)) << bad;
  EXPECT_EQ(Ids(c), (std::vector<int>{2, 9, 5}));
}

TEST(AdCarousel, EachAdRestsFifteenTicksThenSlidesOutInTenAndTheLastWrapsToTheFirst) {
  CAdCarousel c;
  ASSERT_TRUE(c.ReadList(Reply(Ad(1, 1) + "," + Ad(2, 1))));
  std::vector<std::pair<int, size_t>> selections;  // tick number, indicator selected
  for (int tick = 1; tick <= 50; ++tick)
    if (auto selected = c.Tick()) selections.emplace_back(tick, *selected);
  // 15 resting ticks, then the slide starts on tick 16 (to ad 1), rests again after 25 ticks.
  EXPECT_EQ(selections, (std::vector<std::pair<int, size_t>>{{16, 1}, {41, 0}}));
  EXPECT_EQ(c.Ticks(), 20u);  // back at ad 0 after two full turns
}

TEST(AdCarousel, ARadioJumpRestsThereThenSlidesOn) {
  CAdCarousel c;
  ASSERT_TRUE(c.ReadList(Reply(Ad(1, 1) + "," + Ad(2, 1) + "," + Ad(3, 1) + "," + Ad(4, 1))));
  c.Select(2);
  EXPECT_EQ(c.Current(), 2u);
  for (int i = 0; i < 15; ++i) EXPECT_FALSE(c.Tick().has_value());
  EXPECT_EQ(c.Tick(), std::optional<size_t>(3));
}

TEST(AdCarousel, AClickOnTheIncomingPartOfASlideIsTheIncomingAd) {
  CAdCarousel c;
  EXPECT_FALSE(c.AdAt(10, 300).has_value());
  ASSERT_TRUE(c.ReadList(Reply(Ad(1, 1) + "," + Ad(2, 1))));
  for (int i = 0; i < 15 + 5; ++i) c.Tick();
  ASSERT_EQ(c.Phase(), 5u);
  EXPECT_EQ(c.AdAt(10, 300), std::optional<size_t>(0));   // left third: still the outgoing ad
  EXPECT_EQ(c.AdAt(250, 300), std::optional<size_t>(1));  // right third: the incoming ad
}

TEST(AdPictureNames, NamesThatCouldLeaveTheFolderAreRefused) {
  struct {
    const char* pic;
    const char* name;  // null: refused
  } cases[] = {{"ads/one.png", "one.png"}, {"one.png", "one.png"},  {"", nullptr},
               {"ads/", nullptr},          {"a/..", nullptr},       {"a/.", nullptr},
               {"x\\..\\y.png", nullptr},  {"a/b\tc.png", nullptr}, {"c:evil.png", nullptr}};
  for (const auto& c : cases) {
    const auto name = AdPictureFileName(c.pic);
    if (c.name)
      EXPECT_EQ(name, std::optional<std::string>(c.name)) << c.pic;
    else
      EXPECT_FALSE(name.has_value()) << c.pic;
  }
}

}  // namespace
