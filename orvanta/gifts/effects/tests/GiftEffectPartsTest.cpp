// The gift player's parts on the resource database the build lays out: frame advance with a loop
// range or a wrap, tiers, count images, text forms, combo offers, sounds, and the number shapes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/DrawHelpers.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/gifts/XmlConfig.h"
#include "orvanta/gifts/effects/BroadcastItem.h"
#include "orvanta/gifts/effects/GiftComboOffer.h"
#include "orvanta/gifts/effects/GiftCountImage.h"
#include "orvanta/gifts/effects/GiftEffectPlayObj.h"
#include "orvanta/gifts/effects/GiftFrameImage.h"
#include "orvanta/gifts/effects/GiftLuckStar.h"
#include "orvanta/gifts/effects/GiftTextBanner.h"
#include "orvanta/gifts/effects/GiftTierBackground.h"
#include "orvanta/gifts/effects/LuckyGiftShapeDriver.h"
#include "platform/gfx/gdi.h"
#include "platform/win/files.h"
#include "testing/scripted_random.h"

namespace {

using XY = std::pair<int, int>;
// POINT has no comparison of its own; as a pair it can be compared and printed by EXPECT_EQ.
XY At(const POINT& p) {
  return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

// Frames shown at ticks 0..n of an effect of n ticks on a strip of m frames looping over [b, e].
std::vector<uint32_t> Play(uint32_t n, uint32_t m, uint32_t b, uint32_t e) {
  // Frame 0 is on screen before the first tick, and each result is fed back as the current frame,
  // so n ticks give n + 1 entries.
  std::vector<uint32_t> frames{0};
  uint32_t f = 0;
  for (uint32_t t = 1; t <= n; ++t) frames.push_back(f = GiftFrameImage::NextFrame(f, t, n, m, b, e));
  return frames;
}

TEST(GiftFrames, ALoopRangeRepeatsAndThenPlaysOut) {
  // The range counts from one: 3 to 8 are frames 2 to 7, six frames that repeat from tick 8. At
  // tick 28 of 30 two ticks remain, so the strip jumps from 3 to 7 and ends on its last frame, 9,
  // with the last tick.
  const std::vector<uint32_t> frames = Play(30, 10, 3, 8);
  const std::vector<uint32_t> expected = {0, 1, 2, 3, 4, 5, 6, 7,  // straight in
                                          2, 3, 4, 5, 6, 7, 2, 3, 4, 5,
                                          6, 7, 2, 3, 4, 5, 6, 7, 2, 3,  // loop to tick 27
                                          7, 8, 9};  // the last frames with the last ticks
  EXPECT_EQ(frames, expected);
}

TEST(GiftFrames, WithoutALoopTheStripWrapsOrPlaysStraight) {
  // With ten frames and no loop, tick 9 shows the last frame and ticks 10 and 20 start over at 0.
  // With only 6 ticks the loop range is ignored, because the effect ends before the strip does.
  const std::vector<uint32_t> wrap = Play(25, 10, 0, 0);
  EXPECT_EQ(wrap[9], 9u);
  EXPECT_EQ(wrap[10], 0u);
  EXPECT_EQ(wrap[20], 0u);
  EXPECT_EQ(Play(6, 10, 3, 8), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6}));  // short: straight through
  EXPECT_EQ(Play(12, 10, 3, 0)[10], 2u);  // a wrap goes back to the loop's start when it has one
}

// The pairs 29 and 30, 187 and 188, 1313 and 1314 stand on either side of a limit, so a comparison
// that is off by one fails here. The last level has no upper end in these rows: 99999 gets the
// same as 1314.
TEST(GiftTiers, CountsChooseTheLevel) {
  struct Case {
    uint32_t count;
    int level, width, height, frames;
  } cases[] = {{1, 0, 242, 182, 8},    {29, 0, 242, 182, 8},   {30, 1, 305, 207, 10},
               {31, 1, 305, 207, 10},  {187, 2, 162, 152, 8},  {188, 3, 218, 165, 14},
               {1313, 4, 245, 184, 9}, {1314, 5, 230, 171, 7}, {99999, 5, 230, 171, 7}};
  for (const Case& c : cases) {
    const GiftTier t = GiftTierBackground::TierFor(c.count);
    EXPECT_EQ((std::vector<int>{t.level, t.width, t.height, t.frames}),
              (std::vector<int>{c.level, c.width, c.height, c.frames}))
        << c.count;
  }
}

// Item 5 has the plain form. Item 97 changes the verb, and 94 and 84 change the measure word
// between the count and the name.
TEST(GiftTexts, TheLineNamesSenderCountAndGift) {
  struct Case {
    uint32_t item;
    std::u16string text;
  } cases[] = {{5, u"小明赠送了30个玫瑰"},
               {97, u"小明召唤了30个玫瑰"},
               {94, u"小明赠送了30艘玫瑰"},
               {84, u"小明赠送了30碗玫瑰"}};
  for (const Case& c : cases)
    EXPECT_EQ(GiftTextBanner::FormatText(c.item, 30, u"小明", u"玫瑰"), c.text) << c.item;
  struct Place {
    uint32_t item;
    LONG x, y;
  } places[] = {{93, 180, 540}, {37, 180, 560}, {113, 180, 560}, {21, 230, 540}, {5, 130, 490}};
  for (const Place& p : places) {
    // The place depends on the item alone; neither the count nor the length of the text moves it.
    const POINT at = GiftTextBanner::Position(p.item);
    EXPECT_EQ(At(at), (XY{static_cast<int>(p.x), static_cast<int>(p.y)})) << p.item;
  }
}

// Each refused row differs from the first in one condition: the count, the item, the performer
// being the viewer, the channel or the user. A failure therefore points at the condition that
// broke.
TEST(GiftCombos, OfferedToViewersOfBigGifts9596Only) {
  struct Case {
    uint32_t item, count;
    bool channel, user;
    uint32_t performer, me;
    bool offered;
  } cases[] = {
      {95, 30, true, true, 20001, 10001, true},   {96, 99, true, true, 20001, 10001, true},
      {95, 29, true, true, 20001, 10001, false},  {97, 30, true, true, 20001, 10001, false},
      {95, 30, true, true, 10001, 10001, false},  // the performer never sees it
      {95, 30, false, true, 20001, 10001, false}, {95, 30, true, false, 20001, 10001, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GiftComboOffer::Offered(c.item, c.count, c.channel, c.user, c.performer, c.me), c.offered)
        << c.item << " x" << c.count << " performer " << c.performer;
}

TEST(GiftSounds, ThreeGiftsSoundAtTheirFrame) {
  struct Case {
    uint32_t item, frame;
    const char16_t* sound;
  } cases[] = {{48, 12, u"bomb.wav"}, {48, 11, nullptr},       {59, 1, u"kiss.wav"},
               {59, 0, nullptr},      {81, 1, u"queqiao.wav"}, {5, 1, nullptr}};
  for (const Case& c : cases) {
    const char16_t* sound = CGiftEffectPlayObj::SoundFor(c.item, c.frame);
    // Comparing the pointers would compare addresses, so both sides become strings, and a null,
    // meaning no sound, becomes an empty one. The frame must match exactly: item 48 is silent at
    // 11 and sounds at 12.
    EXPECT_EQ(sound ? std::u16string(sound) : u"", c.sound ? std::u16string(c.sound) : u"") << c.item;
  }
}

// Pictures from the program folder's rc.db, opened with the key of its settings.
class EffectPictures : public ::testing::Test {
 protected:
  static std::string Bin() { return platform::NativePath((GetExeDir() + u"../bin/").str()); }
  // Loading in the constructor makes the key available as soon as the member exists. settings_
  // must stay declared before store_, since members are built in that order and the store needs
  // the key to open.
  struct KeyedSettings : CSetupConfig {
    KeyedSettings() { Load(GetExeDir() + u"../bin/Orvanta_setup.ini"); }  // the store's key
  };
  KeyedSettings settings_;
  CRcDbManager store_{RcDbLocations{Bin(), ""}};
};

TEST_F(EffectPictures, CountImagesAreStillNumbersOrSpecialStrips) {
  GiftCountImage image;
  image.Prepare(5, 31);
  ASSERT_TRUE(image.HasImage());
  EXPECT_EQ(image.Width(), 69) << "× and two digits of 23 px";
  EXPECT_EQ(image.Height(), 34);
  EXPECT_EQ(image.Frames(), 1);
  // A count of 1314 has a picture of its own with 13 frames instead of a number put together from
  // digits.
  image.Prepare(5, 1314);
  ASSERT_TRUE(image.HasImage());
  EXPECT_EQ((std::vector<int>{image.Width(), image.Height(), image.Frames()}),
            (std::vector<int>{252, 176, 13}));
  // The image of the previous call must go as well, or item 48 would show the count of the gift
  // before it.
  image.Prepare(48, 31);
  EXPECT_FALSE(image.HasImage()) << "item 48 shows no count";
  // Only the current count's image is held.
  for (uint32_t count = 100; count < 120; ++count) image.Prepare(5, count);
  EXPECT_EQ(image.Cached(), 1u);

  // Position takes the count first and the item second, the reverse of Prepare. Ten of item 95
  // land at 330 - 55 + 40 = 315, 380.
  const POINT ten = GiftCountImage::Position(10, 95), other = GiftCountImage::Position(31, 5);
  EXPECT_EQ(At(ten), (XY{330 - 55 + 40, 380}));
  EXPECT_EQ(At(other), (XY{370, 415}));
}

// The player holds the pictures it draws now and no others; a lucky star only for a gift that
// shows one.
TEST_F(EffectPictures, OnlyThePicturesDrawnNowAreHeld) {
  struct Case {
    uint32_t item, lucky;
    bool star;
  };
  const Case cases[] = {{5, 0, false},  {5, 1, true}, {94, 1, false},
                        {37, 2, false}, {5, 2, true}, {6, 0, false}};
  GiftLuckStar star;
  for (const Case& c : cases) {
    // One star serves all rows, so a row without a star that follows one with it also shows that
    // the earlier picture is released. A lucky value is not enough: items 94 and 37 get no star
    // with 1 and 2.
    star.Set(c.item, c.lucky);
    EXPECT_EQ(star.Loaded(), c.star) << "item " << c.item << ", lucky " << c.lucky;
  }

  GiftTierBackground tier;
  tier.Set(10);
  ASSERT_TRUE(tier.HasStrip(0));
  tier.Set(40);
  EXPECT_TRUE(tier.HasStrip(1));
  EXPECT_FALSE(tier.HasStrip(0)) << "the last gift's level went";

  // Loading item 6 replaces the strip of item 5, and loading the same item again adds nothing, so
  // the count held stays at one.
  GiftFrameImage strips;
  ASSERT_TRUE(strips.Load(5, 1));
  ASSERT_TRUE(strips.Load(6, 1));
  EXPECT_EQ(strips.Held(), 1u);
  ASSERT_TRUE(strips.Load(6, 1));
  EXPECT_EQ(strips.Held(), 1u);
}

// Banners of one gift show one decoded icon.
TEST_F(EffectPictures, BannersOfOneGiftShareItsIcon) {
  BroadcastInfo gift;
  gift.dwKind = BroadcastInfo::kGift;
  BroadcastInfo::CopyName(gift.szName, "a");
  BroadcastInfo::CopyName(gift.szPerformerName, "b");
  gift.dwItemCount = 9;
  gift.dwItemId = 5;
  BroadcastItem first(gift), second(gift);
  ASSERT_TRUE(first.Build() && second.Build());
  // Finds the first picture among the segments, or an empty pointer when there is none. The null
  // check below matters, since two empty pointers would also compare equal.
  auto icon = [](const BroadcastItem& item) {
    for (const BannerSegment& s : item.segments)
      if (s.type == BannerSegment::kPicture) return s.picture;
    return SharedBitmap();
  };
  ASSERT_NE(icon(first), nullptr);
  EXPECT_EQ(icon(first), icon(second));
  // HBITMAP is a pointer to HBITMAP__, hence the type. The weak pointer watches the icon without
  // keeping it alive, so once both banners have dropped their segments it expires only if no cache
  // owns the icon.
  const std::weak_ptr<HBITMAP__> held = icon(first);
  first.segments.clear();
  second.segments.clear();
  EXPECT_TRUE(held.expired()) << "nothing keeps an icon no banner shows";
}

TEST_F(EffectPictures, ANumberImageDrawsTheSignThenTheDigits) {
  const EffectBitmap number = GiftCountImage::RenderNumber(31);
  ASSERT_TRUE(number);
  EXPECT_EQ(number.Size().cx, 69);
  EffectBitmap glyphs = EffectBitmap::Load("publicscene\\scene_effect\\other_effect\\common_num_effect.png");
  ASSERT_TRUE(glyphs);
  std::unique_ptr<Gdiplus::Bitmap> made(CreateBitmapFromHBITMAP(number.get())),
      strip(CreateBitmapFromHBITMAP(glyphs.get()));
  // Cell k of the number is glyph cell 0 (×), 3 and 1, pixel for pixel (up to rounding of the edges).
  const int cells[] = {0, 3, 1};
  for (int k = 0; k < 3; ++k) {
    int differing = 0, inked = 0;
    for (int y = 0; y < 34; ++y)
      for (int x = 0; x < 23; ++x) {
        Gdiplus::Color a, b;
        made->GetPixel(k * 23 + x, y, &a);
        strip->GetPixel(cells[k] * 23 + x, y, &b);
        const int alphaA = static_cast<int>(a.GetValue() >> 24),
                  alphaB = static_cast<int>(b.GetValue() >> 24);
        // Only alpha is compared, and a difference of up to 8 out of 255 passes as rounding.
        differing += std::abs(alphaA - alphaB) > 8;
        // Counts the clearly visible pixels of the source glyph, so that two empty cells cannot
        // pass as a match.
        inked += alphaB > 128;
      }
    EXPECT_EQ(differing, 0) << "cell " << k;
    EXPECT_GT(inked, 10) << "cell " << k;
  }
}

TEST_F(EffectPictures, StripsComeByItemAndCount) {
  // Counts the random draws. The two strips before item 120 use none, the first load of 120 uses
  // one to choose its variant, and the second keeps that choice, so the total stays at 1.
  orvanta_test::ScriptedRandom random({1});
  GiftFrameImage image;
  EXPECT_TRUE(image.Load(5, 10));
  EXPECT_NE(image.Strip(), nullptr);
  EXPECT_TRUE(image.Load(88, 1314)) << "the special strip";
  EXPECT_TRUE(image.Load(120, 1)) << "one of three variants";
  EXPECT_EQ(random.Draws(), 1u);
  EXPECT_TRUE(image.Load(120, 1)) << "kept";
  EXPECT_EQ(random.Draws(), 1u);
  EXPECT_FALSE(image.Load(777, 1)) << "no strip";
}

// The number shapes on the program's own configuration.
class NumberShapes : public EffectPictures {
 protected:
  CXmlConfig config_{WideToAnsi(GetExeDir() + u"../bin/data\\gifteffect.xml")};
  orvanta_test::ScriptedRandom random_{{7, 93, 4, 250, 12, 61, 9, 333}};
};

// The rows fit the play count less 18, held between 1 and 66: 60 gives 42, 18 gives 0 and is
// raised to 1, and 100 gives 82 and is cut to 66.
TEST_F(NumberShapes, FramesFollowThePlayCount) {
  struct Case {
    uint32_t count, playcount;
    uint16_t frames;
  } cases[] = {{99, 100, 66}, {5, 60, 42}, {5, 18, 1}, {5, 3, 1}, {1314, 200, 66}};
  for (const Case& c : cases) {
    LuckyGiftShapeDriver driver(RECT{0, 30, 1024, 720});
    ASSERT_TRUE(driver.Init(21, c.count, c.playcount));
    // The driver hands out its current stage through a base pointer; the cast gives null if that
    // stage is not the one with argument 0.
    auto* player = dynamic_cast<CPlayLuckGiftEffect<0>*>(driver.Player());
    ASSERT_NE(player, nullptr);
    ASSERT_FALSE(player->Particles().empty());
    EXPECT_EQ(player->Particles()[0].frames, c.frames) << c.count << "/" << c.playcount;
  }
  LuckyGiftShapeDriver missing(RECT{0, 30, 1024, 720});
  EXPECT_FALSE(missing.Init(777, 10, 100)) << "a gift without its image";
}

TEST_F(NumberShapes, ParticlesArriveOnTheLastStepAndStay) {
  // The area is 1024 wide and 720 - 30 = 690 high, which is why the check of the starting points
  // below uses 690 and not 720.
  LuckyGiftShapeDriver driver(RECT{0, 30, 1024, 720});
  ASSERT_TRUE(driver.Init(21, 99, 100));
  auto* player = dynamic_cast<CPlayLuckGiftEffect<0>*>(driver.Player());
  const std::vector<POINT> targets = config_.GetPoints(99, 0);
  ASSERT_EQ(player->Particles().size(), targets.size());
  // Ticks 0 to 65 make 66 steps. After them a particle may still be up to 2 pixels from its
  // target, both axes added; the step at tick 66 puts it exactly on the configured point.
  for (uint32_t tick = 0; tick < 66; ++tick) driver.Advance(tick);
  for (const auto& p : player->Particles()) {
    const POINT at = CPlayLuckGiftEffect<0>::Position(p);
    EXPECT_LE(std::abs(at.x - p.targetX) + std::abs(at.y - p.targetY), 2) << "arrived with the 66th step";
  }
  driver.Advance(66);
  for (size_t i = 0; i < targets.size(); ++i) {
    const POINT at = CPlayLuckGiftEffect<0>::Position(player->Particles()[i]);
    EXPECT_EQ(At(at), At(targets[i]));
  }
  // Particles start outside the area, one edge each.
  for (const auto& p : player->Particles())
    EXPECT_TRUE(p.startX <= 0 || p.startX >= 1024 || p.startY <= 0 || p.startY >= 690)
        << p.startX << "," << p.startY;
}

TEST_F(NumberShapes, TheSecondStageComesHalfwayPointByPoint) {
  LuckyGiftShapeDriver driver(RECT{0, 30, 1024, 720});
  ASSERT_TRUE(driver.Init(36, 1314, 200));
  // With a play count of 200 the first stage lasts through tick 90 and the second begins on 91,
  // which is (200 - 18) / 2.
  for (uint32_t tick = 0; tick < 91; ++tick) driver.Advance(tick);
  EXPECT_FALSE(driver.SecondStage());
  driver.Advance(91);
  ASSERT_TRUE(driver.SecondStage());
  // The player is fetched only after the switch, because the second stage is a different object of
  // a different type. It has already taken its first step, so one point shows.
  auto* progressive = dynamic_cast<CPlayLuckGiftEffect<1>*>(driver.Player());
  ASSERT_NE(progressive, nullptr);
  EXPECT_EQ(progressive->Shown(), 1u) << "66 points over 66 steps";

  CPlayLuckGiftEffect<1> two;
  // Here 132 points share 66 steps, so two appear with each step. The 104 steps taken in all are
  // more than needed, and the count must stop at 132 rather than run past the list.
  two.Init(66, 0, 30, 1024, 720, std::vector<POINT>(132, POINT{1, 1}));
  std::vector<size_t> shown;
  for (int i = 0; i < 4; ++i) {
    two.Step();
    shown.push_back(two.Shown());
  }
  EXPECT_EQ(shown, (std::vector<size_t>{2, 4, 6, 8}));
  for (int i = 0; i < 100; ++i) two.Step();
  EXPECT_EQ(two.Shown(), 132u);
}

TEST_F(NumberShapes, TheHalfChangesAboutEveryHalfSecond) {
  LuckyGiftShapeDriver driver(RECT{0, 30, 1024, 720});
  ASSERT_TRUE(driver.Init(49, 10, 200));
  std::vector<uint32_t> flips;
  // Read before the first Advance, so that a change made by tick 0 itself is recorded too.
  uint8_t last = driver.Player()->Toggle();
  for (uint32_t tick = 0; tick <= 60; ++tick) {
    driver.Advance(tick);
    if (driver.Player()->Toggle() != last) flips.push_back(tick);
    last = driver.Player()->Toggle();
  }
  // The gaps are 17, 17 and 16 ticks, as a period of 50 / 3 ticks rounded up would give: 16.7,
  // 33.3 and 50. A fixed number of ticks between changes would drift away from this.
  EXPECT_EQ(flips, (std::vector<uint32_t>{0, 17, 34, 50}));
}

// Painting draws the shape as it stands: paints between ticks move nothing, and the clear keeps to
// the shape's layer, so what another player drew beside it in the same composite stays.
TEST_F(NumberShapes, PaintsMoveNothingAndClearOnlyTheirLayer) {
  LuckyGiftShapeDriver driver(RECT{0, 30, 1024, 720});
  ASSERT_TRUE(driver.Init(21, 99, 100));
  driver.Advance(0);
  auto* player = dynamic_cast<CPlayLuckGiftEffect<0>*>(driver.Player());
  // A copy, not a reference, or the comparison after the paints would hold the particle against
  // itself.
  const auto before = player->Particles()[0];

  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP target = CreateDib32(dc, 1100, 720, &bits);
  HGDIOBJ old = SelectObject(dc, target);
  RECT banner{0, 0, 1100, 40};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &banner, red);
  // The layer begins at row 40, exactly where the red banner ends, so a clear that reached one row
  // too high would remove red pixels.
  const RECT layer{0, 40, 1100, 720};
  for (int paint = 0; paint < 5; ++paint) driver.Draw(dc, layer);
  SelectClipRgn(dc, nullptr);
  const auto after = player->Particles()[0];
  EXPECT_EQ(after.step, before.step);

  const auto* pixels = static_cast<const uint32_t*>(bits);
  size_t kept = 0;
  // The whole bitmap is searched for opaque red. Exactly 1100 * 40 = 44000 matches mean that the
  // banner lost no pixel and that no such red turned up below it.
  for (size_t i = 0; i < 1100u * 720u; ++i) kept += pixels[i] == 0xFFFF0000u;
  EXPECT_EQ(kept, 1100u * 40u) << "the banner's pixels stay, and nothing is drawn over them";
  SelectObject(dc, old);
  DeleteObject(red);
  DeleteObject(target);
  DeleteDC(dc);
}

}  // namespace
