// The gift-effect configuration: the align words, the point syntax with its odd cases, "base"
// added to "startpt", the tier lists by count and stage, and a missing or broken file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/gifts/XmlConfig.h"
#include "platform/win/wstr.h"
#include "testing/app_fixture.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

// The points are copied into pairs because pairs compare by value, so a whole list can be checked
// against its expected one in a single step.
Points Read(const std::string& text) {
  std::vector<POINT> points;
  CXmlConfig::ParsePoints(text, &points);
  Points out;
  for (const POINT& p : points) out.emplace_back(p.x, p.y);
  return out;
}

// The process id in the name keeps test processes running at the same time from overwriting each
// other's files. The stream is a temporary, closed at the end of its statement, so the text is
// written out before the caller gets the path. Removing the file is left to the caller.
std::string WriteFile(const std::string& name, const std::string& text) {
  const std::string path = "/tmp/" + name + "_" + std::to_string(getpid()) + ".xml";
  std::ofstream(path) << text;
  return path;
}

// Text without a comma gives 1 and 4 whatever the word is, as "right" shows. With a comma, a word
// that isn't matched exactly gives 1: in "right, top" the space belongs to the second word, so the
// result is 2 and 1. Only the first comma splits, so "top,left,right" leaves "left,right" as one
// unknown word.
TEST(GiftEffectConfig, AlignWordsAreExactAndAPairNeedsItsComma) {
  struct Case {
    std::string text;
    int h, v;
  } cases[] = {
      {"center,bottom", 16, 8}, {"Center,Bottom", 1, 1}, {"right", 1, 4}, {"", 1, 4},
      {"left,top", 1, 4},       {"right, top", 2, 1},    {",", 1, 1},     {"top,left,right", 4, 1},
  };
  for (const Case& c : cases) {
    // Both start at 0, a value no case expects, so a result that ParseAlign left unwritten fails
    // the check.
    int h = 0, v = 0;
    CXmlConfig::ParseAlign(c.text, &h, &v);
    EXPECT_EQ(std::make_pair(h, v), std::make_pair(c.h, c.v)) << '"' << c.text << '"';
  }
}

// A missing number reads as 0, so "(3" still yields the point 3,0, and a minus counts even after
// the digits, as in "(5-,6)". The oversized x keeps its low 32 bits: 99999999999 becomes
// 1215752191.
TEST(GiftEffectConfig, PointsReadByTheirOwnRules) {
  struct Case {
    std::string text;
    Points points;
  } cases[] = {
      {"(10,20)(-5,30)", {{10, 20}, {-5, 30}}},
      {"(--5,7)", {{5, 7}}},  // every minus flips the sign
      {"( 5,7)", {{0, 5}}},   // x stops at the space, y is read after it
      {"()", {{0, 0}}},
      {"junk(1,2) and (3,4)!", {{1, 2}, {3, 4}}},
      {"(1,2)(3,4", {{1, 2}, {3, 4}}},  // the last point runs to the end of the text
      {"(1,2)(3", {{1, 2}, {3, 0}}},
      {"(5-,6)", {{-5, 6}}},
      {"no points", {}},
      {"(99999999999,1)", {{static_cast<int>(99999999999ull & 0xFFFFFFFF), 1}}},  // wraps, never traps
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.text), c.points) << c.text;
}

// Only the first point of "base" is used: (100,200) moves (1,2) to (101,202), while its (7,7) has
// no effect. An empty or absent "base" adds nothing.
TEST(GiftEffectConfig, BaseIsAddedToEveryPointAndTiersGoByCount) {
  const std::string path = WriteFile("gifteffect", R"XML(<?xml version="1.0"?>
<NormalGift>
  <Video left="10" top="20" width="100" height="50" align="center,bottom"/>
  <Voice left="1" top="2" width="3"/>
  <NumItem_1><first base="(100,200)(7,7)" startpt="(1,2)(3,4)"/></NumItem_1>
  <NumItem_10><first startpt="(10,10)"/></NumItem_10>
  <NumItem_30><first base="" startpt="(30,30)"/></NumItem_30>
  <NumItem_520><first base="(1,1)" startpt="(520,520)"/></NumItem_520>
  <NumItem_1314><first startpt="(1,1)"/><second base="(1000,0)" startpt="(2,2)"/></NumItem_1314>
  <NumItem_3344><second startpt="(3,3)"/></NumItem_3344>
</NormalGift>)XML");
  const CXmlConfig config(path);
  // The file goes before any getter is called, so the constructor must have read everything the
  // checks below ask for.
  std::remove(path.c_str());
  EXPECT_EQ(config.videoRect.left, 10);
  // Width and height are turned into edges: 10 + 100 gives right 110, and 20 + 50 gives bottom 70.
  EXPECT_EQ(config.videoRect.right, 110);
  EXPECT_EQ(config.videoRect.bottom, 70);
  EXPECT_EQ(std::make_pair(config.videoAlignH, config.videoAlignV), std::make_pair(16, 8));
  // Missing attributes read as zero and an empty align.
  EXPECT_EQ(config.voiceRect.bottom, 2);
  EXPECT_EQ(std::make_pair(config.voiceAlignH, config.voiceAlignV), std::make_pair(1, 4));

  auto points = [&](uint32_t count, int stage) {
    Points out;
    for (const POINT& p : config.GetPoints(count, stage)) out.emplace_back(p.x, p.y);
    return out;
  };
  EXPECT_EQ(points(1, 0), (Points{{101, 202}, {103, 204}}));
  EXPECT_EQ(points(9, 1), points(1, 0)) << "the stage matters only from 1314 on";
  EXPECT_EQ(points(10, 0), (Points{{10, 10}}));
  EXPECT_EQ(points(30, 0), (Points{{30, 30}}));
  // A tier absent from the file gives no points; it doesn't fall back to the 30 tier below it.
  EXPECT_EQ(points(66, 0), Points{});
  // 1313 still belongs to the 520 tier, whose base (1,1) turns (520,520) into (521,521).
  EXPECT_EQ(points(1313, 0), (Points{{521, 521}}));
  EXPECT_EQ(points(1314, 0), (Points{{1, 1}}));
  EXPECT_EQ(points(1314, 1), (Points{{1002, 2}}));
  EXPECT_EQ(points(3343, 1), (Points{{1002, 2}}));
  // This tier has only a "second" shape, so stage 0 is empty and borrows neither that shape nor
  // the one from 1314.
  EXPECT_EQ(points(3344, 0), Points{});
  EXPECT_EQ(points(3344, 1), (Points{{3, 3}}));
  EXPECT_EQ(points(0, 0), Points{});
}

TEST(GiftEffectConfig, AMissingOrBrokenFileIsLoggedAndGivesNoShapes) {
  orvanta_test::LogTail log;
  // The text ends inside a start tag, so the file exists and opens but can't be parsed as XML.
  const std::string broken = WriteFile("broken", "<NormalGift><NumItem_1><first startpt=\"(1,1)\"");
  for (const std::string& path : {std::string("/tmp/no-such-gifteffect.xml"), broken}) {
    const CXmlConfig config(path);
    EXPECT_TRUE(config.GetPoints(1, 0).empty()) << path;
  }
  std::remove(broken.c_str());
  EXPECT_TRUE(log.Contains(orvanta_test::Utf8("加载gifteffect.xml失败！！！")));

  // Without "NormalGift" nothing is read and nothing is said.
  const std::string other =
      WriteFile("other", "<Other><NumItem_1><first startpt=\"(1,1)\"/></NumItem_1></Other>");
  // A second tail is needed because the failures above have already logged a line that contains
  // "gifteffect".
  orvanta_test::LogTail quiet;
  EXPECT_TRUE(CXmlConfig(other).GetPoints(1, 0).empty());
  std::remove(other.c_str());
  EXPECT_FALSE(quiet.Contains("gifteffect"));
}

// The project's own file: every tier draws its number, and the two largest have a second shape.
TEST(GiftEffectConfig, TheShippedFileHasAShapeForEveryTier) {
  const CXmlConfig config(WideToAnsi(GetExeDir() + u"../bin/data\\gifteffect.xml"));
  for (uint32_t count : {1u, 10u, 30u, 66u, 188u, 520u, 1314u, 3344u}) {
    const std::vector<POINT> points = config.GetPoints(count, 0);
    // A tier missing from the file would give an empty list and fail here, before the loop over
    // its points could pass without checking anything.
    EXPECT_GE(points.size(), 8u) << count;
    for (const POINT& p : points) {
      EXPECT_TRUE(p.x >= 0 && p.x < 1024 && p.y >= 30 && p.y < 700) << count << ": " << p.x << "," << p.y;
    }
  }
  EXPECT_EQ(config.GetPoints(1314, 1).size(), 66u);
  EXPECT_EQ(config.GetPoints(3344, 1).size(), 132u);
}

}  // namespace
