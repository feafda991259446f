// The fixed tables: image paths, wealth badges and stars, mounts, and the emoticon tokens.
#include <gtest/gtest.h>

#include "orvanta/app/res/DllRcImageManager.h"
#include "orvanta/app/text/EmoticonText.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/res/ResImagePath.h"
#include "platform/win/wstr.h"

namespace {

TEST(ResImagePath, NamesByTypeAndIndex) {
  EXPECT_EQ(GetResImagePath(120, 7), "guard\\symbol\\7.png");
  // This type has one fixed file, so the index changes nothing and may be left out.
  EXPECT_EQ(GetResImagePath(20, 3), "sysgif\\enterwaiting.gif");
  EXPECT_EQ(GetResImagePath(20), "sysgif\\enterwaiting.gif");
  // The index is an unsigned 16-bit number: -1 becomes 65535 and is written into the name as such.
  EXPECT_EQ(GetResImagePath(3, static_cast<uint16_t>(-1)), "syspng\\circle_65535.png");
  EXPECT_EQ(GetResImagePath(216, 70), "giftshop\\enterscene\\trival\\70.png");
  EXPECT_EQ(GetResImagePath(350, 2), "fulinmen\\fudai\\fulinmen_2.png");
  // Types without a row, among them gaps inside the used range, give an empty path and not a
  // default picture.
  for (int missing : {111, 122, 123, 124, 0, -1, 351}) EXPECT_EQ(GetResImagePath(missing, 1), "") << missing;
  // Pins the number of rows, so adding or losing one has to be reflected here.
  EXPECT_EQ(ResImagePathTable().size(), 54u);
}

// Distinct fake module handles: the tables only pass them on.
HMODULE Module(int n) {
  // The + 1 keeps module 0 from being a null handle; otherwise "pack 0" and "no module set" would
  // look the same in the checks.
  return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x1000 * (n + 1)));
}

// packs_ must stay declared before manager_, whose constructor is given it.
class ImageTables : public ::testing::Test {
 protected:
  ImageTables()
      : packs_{Module(0), Module(1), Module(2), Module(3), Module(4), Module(5), Module(6), Module(7)},
        manager_(packs_) {}
  ImagePackModules packs_;
  CDllRcImageManager manager_;
};

TEST_F(ImageTables, WealthLevels) {
  // The rows sit at the edges where the id sequence, width or caption changes. Levels 1 to 18
  // count up from 2220, so 18 gives 2220 + 17 = 2237; 19 continues with 2238 but is wider. Levels
  // 28 and 35 share one image. The caption is just blanks, 8 or 10 of them growing with the width.
  struct Case {
    int level;
    bool valid;
    int pack, firstId, width;
    int blanks;
  } cases[] = {{0, false, 1, 2049, 0, 0},   {1, true, 0, 2220, 43, 8},   {18, true, 0, 2237, 43, 8},
               {19, true, 0, 2238, 53, 10}, {22, true, 0, 2625, 53, 10}, {26, true, 0, 3163, 53, 10},
               {27, true, 0, 4080, 56, 10}, {28, true, 0, 4061, 56, 10}, {35, true, 0, 4061, 56, 10}};
  for (const Case& c : cases) {
    ResImageInfo info;
    manager_.GetWealthLevelImage(c.level, info);
    EXPECT_EQ(info.valid, c.valid) << c.level;
    EXPECT_EQ(info.module, packs_[c.pack]) << c.level;
    EXPECT_EQ(info.firstId, c.firstId) << c.level;
    EXPECT_EQ(info.width, c.width) << c.level;
    EXPECT_EQ(info.height, 16);
    EXPECT_EQ(info.frameCount, 1);
    EXPECT_EQ(info.caption.str(), std::u16string(static_cast<size_t>(c.blanks), u' ')) << c.level;
  }
  ResImageInfo negative;
  negative.firstId = 77;
  manager_.GetWealthLevelImage(-1, negative);
  EXPECT_EQ(negative.firstId, 77);  // only height, frames and module are set
  EXPECT_EQ(negative.module, packs_[0]);
}

TEST_F(ImageTables, WealthStars) {
  // In these rows stars up to 7 come from pack 0 and stars from 8 on from pack 1. The ids there
  // move in steps of 5, the frame count: level 20 with star 9 gives 10105, level 40 with star 12
  // gives 10120. Level 10 with star 20 gets only 10020, four steps above 10000.
  struct Case {
    int level, star;
    int pack, firstId;
  } cases[] = {{10, 3, 0, 2311}, {20, 9, 1, 10105},  {10, 20, 1, 10020}, {18, 7, 0, 2331},
               {19, 1, 0, 2341}, {40, 12, 1, 10120}, {1, 8, 1, 10000}};
  for (const Case& c : cases) {
    ResImageInfo info;
    manager_.GetWealthStarImage(c.level, c.star, info);
    EXPECT_TRUE(info.valid);
    EXPECT_EQ(info.module, packs_[c.pack]) << c.level << "/" << c.star;
    EXPECT_EQ(info.firstId, c.firstId) << c.level << "/" << c.star;
    EXPECT_EQ(info.frameCount, 5);
  }
  // Star 0 leaves the result untouched, whereas level 0 with a star still fills in module and
  // frame count but finds no first id.
  ResImageInfo none;
  manager_.GetWealthStarImage(10, 0, none);
  EXPECT_FALSE(none.valid);
  EXPECT_EQ(none.module, nullptr);
  ResImageInfo levelZero;
  manager_.GetWealthStarImage(0, 3, levelZero);
  EXPECT_EQ(levelZero.module, packs_[0]);
  EXPECT_EQ(levelZero.frameCount, 5);
  EXPECT_EQ(levelZero.firstId, 0);
}

TEST(MountFrames, RowsOfThePacksAndOfTheDatabase) {
  const MountFrames* m39 = FindMountFrames(39);
  ASSERT_NE(m39, nullptr);
  EXPECT_TRUE(m39->fromDatabase);
  // The field has two readings: a type number for a row from the database, an ImagePack value for
  // a row from the packs.
  EXPECT_EQ(m39->packOrType, 216);
  EXPECT_EQ(m39->frameCount, 70);
  // first and last are both part of the range, hence the + 1.
  EXPECT_EQ(m39->last - m39->first + 1, 70);
  EXPECT_EQ(m39->width, 1000);
  EXPECT_EQ(m39->height, 770);
  const MountFrames* dragon = FindMountFrames(1000);
  ASSERT_NE(dragon, nullptr);
  EXPECT_EQ(dragon->packOrType, static_cast<int>(ImagePack::kEps2));
  EXPECT_EQ(std::u16string(dragon->name), u"龙");
  EXPECT_EQ(FindMountFrames(500), nullptr);
  EXPECT_EQ(FindMountFrames(45), nullptr);
  // Every row's range holds exactly its frames.
  for (int id : {1, 2, 17, 23, 24, 28, 44, 1003, 10001, 10002}) {
    const MountFrames* m = FindMountFrames(id);
    ASSERT_NE(m, nullptr) << id;
    EXPECT_EQ(m->last - m->first + 1, m->frameCount) << id;
  }
}

// ---- emoticon tokens ----

std::u16string Strip(const std::u16string& text) {
  // The tokens are removed in place, so the work is done on a copy.
  CString s(text);
  StripEmoticonTokens(s);
  return s.str();
}

TEST(EmoticonTokens, StrippingDependsOnTheMemberLevel) {
  CMainCharacter me;
  // The level is not passed to the stripping; it is picked up from the living CMainCharacter.
  // Levels 1 to 3 keep the member tokens, while 0 and 4 lose them. 【/400】 and 【/417】 go at every
  // level tried and 【/418】 stays, which marks the end of that range.
  for (uint16_t level : {0, 1, 2, 3, 4}) {
    me.m_wMemberLevel = level;
    const bool member = level >= 1 && level <= 3;
    EXPECT_EQ(Strip(u"好【/点赞】"), u"好 ") << level;
    EXPECT_EQ(Strip(u"【/400】【/417】【/418】"), u"  【/418】") << level;
    EXPECT_EQ(Strip(u"a【/501】b"), member ? u"a【/501】b" : u"a b") << level;
    EXPECT_EQ(Strip(u"【/微笑v】【/v233】"), member ? u"【/微笑v】【/v233】" : u"  ") << level;
  }
  EXPECT_EQ(Strip(u"【/【/点赞】点赞】"), u"【/ 点赞】");  // what a blank leaves is not a token
}

TEST(EmoticonTokens, NamesAndCodesMapToNumbers) {
  // A letter code and a name can stand for the same picture, here both 501. Tokens without a
  // mapping pass through unchanged.
  EXPECT_EQ(MapEmoticonTokens(u"【/vwx】【/微笑v】").str(), u"【/501】【/501】");
  EXPECT_EQ(MapEmoticonTokens(u"【/233v】x【/v233】").str(), u"【/559】x【/559】");
  EXPECT_EQ(MapEmoticonTokens(u"【/点赞】").str(), u"【/点赞】");
}

TEST(EmoticonTokens, TextSplitsIntoTextAndPictures) {
  // A run is either text with code -1 or a picture with empty text. The count covers only
  // characters left as text: 【/】 and 【/1a】 are not valid tokens and add 3 + 5 = 8. Numbers outside
  // the known ranges, such as 95, 500 and 600, vanish without a run. In the 【i form, something
  // that is not a number gives picture 0.
  struct Case {
    std::u16string text;
    std::vector<EmoticonRun> runs;
    int count;
  } cases[] = {
      {u"a【/12】b", {{u"a", -1}, {u"", 12}, {u"b", -1}}, 2},
      {u"【/95】", {}, 0},
      {u"【/600】c", {{u"c", -1}}, 1},
      {u"【/0】【/94】【/501】【/559】【/500】", {{u"", 0}, {u"", 94}, {u"", 501}, {u"", 559}}, 0},
      {u"【/微笑v】", {{u"", 501}}, 0},
      {u"x【ihello】y", {{u"x", -1}, {u"", 0}, {u"y", -1}}, 2},
      {u"【i7】【/】【/1a】", {{u"", 7}, {u"【/】【/1a】", -1}}, 8},
      {u"【/3", {{u"【/3", -1}}, 3},
  };
  for (const Case& c : cases) {
    // Starts at -1, which no row expects, so a count that is not written gets noticed.
    int count = -1;
    const std::vector<EmoticonRun> runs = SplitEmoticonText(c.text, &count);
    ASSERT_EQ(runs.size(), c.runs.size()) << platform::Utf16ToUtf8(c.text);
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, c.runs[i].text);
      EXPECT_EQ(runs[i].code, c.runs[i].code);
    }
    EXPECT_EQ(count, c.count) << platform::Utf16ToUtf8(c.text);
  }
}

}  // namespace
