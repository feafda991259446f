// The free-present floaters on a fake server clock: the list limit, the fade, the sway band and the
// burst, with the random source scripted; an icon rising past the picture's top edge.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/DrawHelpers.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/gifts/effects/FreePresentEffectObj.h"
#include "orvanta/gifts/effects/FreePresentFloats.h"
#include "platform/gfx/pixmap.h"
#include "platform/win/win32.h"
#include "testing/scripted_random.h"

namespace {

constexpr uint64_t kNow = 5000000;  // any server time; no burst runs without a start

std::vector<FloatPaint> Step(CFreePresentFloats& floats, uint64_t now = kNow, int* cell = nullptr) {
  std::vector<FloatPaint> paints;
  int unused = 0;
  floats.Step(now, &paints, cell ? cell : &unused);
  return paints;
}

TEST(FreePresentFloats, TheListTakesFiftyOneAndDropsTheNextUntilOneExpires) {
  orvanta_test::ScriptedRandom random({7});
  CFreePresentFloats floats;
  for (int i = 0; i < 51; ++i) EXPECT_TRUE(floats.Add(1)) << i;
  EXPECT_FALSE(floats.Add(1));
  EXPECT_EQ(floats.items().size(), 51u);
  for (int i = 0; i < 101; ++i) Step(floats);
  EXPECT_TRUE(floats.items().empty());
  EXPECT_TRUE(floats.Add(1));
}

TEST(FreePresentFloats, AnIconIsOpaqueToPaintThirtyThenFadesAndGoesAfterAHundred) {
  // Column 10, drift 0 (1 - 1), speed 3 (1 + 2).
  orvanta_test::ScriptedRandom random({10, 1, 1});
  CFreePresentFloats floats;
  ASSERT_TRUE(floats.Add(4));
  struct Expect {
    uint32_t age;
    int alpha;  // 0: not painted
  };
  const Expect table[] = {{1, 255}, {30, 255}, {31, 162}, {84, 3}, {85, 0}, {100, 0}};
  uint32_t age = 0;
  for (const Expect& e : table) {
    std::vector<FloatPaint> paints;
    while (age < e.age) {
      paints = Step(floats);
      ++age;
    }
    SCOPED_TRACE(e.age);
    if (e.alpha == 0) {
      EXPECT_TRUE(paints.empty());
    } else {
      ASSERT_EQ(paints.size(), 1u);
      EXPECT_EQ(paints[0].alpha, e.alpha);
      EXPECT_EQ(paints[0].freeitemid, 4u);
      EXPECT_EQ(paints[0].x, 10);
      EXPECT_EQ(paints[0].y, -3 * static_cast<int>(e.age));  // rises speed x age above the base
    }
  }
  EXPECT_EQ(floats.items().size(), 1u);
  Step(floats);  // paint 101
  EXPECT_TRUE(floats.items().empty());
}

TEST(FreePresentFloats, AnIconTurnsAtTheEdgesOfItsBand) {
  struct Case {
    uint32_t column, driftDraw;
    int turnAt;  // xOffset where it turns
    int driftAfter;
  };
  // Drift draws: 0 -> -1, 2 -> +1.
  for (const Case c : {Case{1, 0, -1, 1}, Case{29, 2, 31, -1}}) {
    SCOPED_TRACE(c.turnAt);
    orvanta_test::ScriptedRandom random({c.column, c.driftDraw, 0});
    CFreePresentFloats floats;
    ASSERT_TRUE(floats.Add(1));
    Step(floats);
    Step(floats);
    EXPECT_EQ(floats.items().front().xOffset, c.turnAt);
    EXPECT_EQ(floats.items().front().drift, c.driftAfter);
    Step(floats);
    EXPECT_EQ(floats.items().front().xOffset, c.turnAt + c.driftAfter);
  }
}

TEST(FreePresentFloats,
     ABurstRunsFifteenHundredMsFromItsLastStartAndReleasesIconsAtFramesNineAndTwentyThree) {
  orvanta_test::ScriptedRandom random({1});
  CFreePresentFloats floats;
  int cell = 0;
  Step(floats, kNow, &cell);
  EXPECT_EQ(cell, -1);  // never started
  floats.StartBurst(kNow);
  floats.StartBurst(kNow + 1000);  // a second start extends the first
  std::vector<int> cells;
  for (int paint = 1; paint <= 9; ++paint) {
    Step(floats, kNow + 1000 + paint * 40, &cell);
    cells.push_back(cell);
  }
  EXPECT_EQ(cells, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4}));
  ASSERT_EQ(floats.items().size(), 1u);  // released at index 9
  EXPECT_EQ(floats.items().front().freeitemid, 5u);
  EXPECT_EQ(floats.items().front().xOffset, 20);
  for (int paint = 10; paint <= 23; ++paint) Step(floats, kNow + 1000 + paint * 40, &cell);
  EXPECT_EQ(floats.items().size(), 2u);  // and at 23
  Step(floats, kNow + 2499, &cell);
  EXPECT_NE(cell, -1);
  Step(floats, kNow + 2500, &cell);
  EXPECT_EQ(cell, -1);
}

TEST(FreePresentFloats, TheBurstsFramesWrapAfterTwentyEight) {
  orvanta_test::ScriptedRandom random({0});
  CFreePresentFloats floats;
  floats.StartBurst(kNow);
  int cell = 0;
  for (int paint = 0; paint < 28; ++paint) Step(floats, kNow + paint, &cell);
  EXPECT_EQ(cell, 13);
  EXPECT_EQ(floats.frameIndex(), 0);
  Step(floats, kNow + 28, &cell);
  EXPECT_EQ(cell, 0);
}

// An icon rising past the picture's top is cut at the edge, not left out: its rows below the edge
// are drawn from the matching rows of the icon.
TEST(FreePresentFloats, AnIconCrossingThePicturesTopIsCutAtTheEdge) {
  const std::string dir = ::testing::TempDir() + "floats_" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(dir + "rcfiles/publicscene/scene_png");
  {
    // 16 x 16: the top row blue, the rest red, all opaque.
    auto icon = platform::gfx::Pixmap::Create(16, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) icon->Row(y)[x] = y == 0 ? 0xFF0000FFu : 0xFFFF0000u;
    icon->MarkDirty();
    ASSERT_TRUE(platform::gfx::WritePng(*icon, dir + "rcfiles/publicscene/scene_png/atmosphere_7.png"));
  }
  CRcDbManager store(RcDbLocations{dir, ""});       // no database: the loose file
  orvanta_test::ScriptedRandom random({10, 1, 2});  // column 10, no drift, 4 px a paint
  CFreePresentEffectObj floats;
  KChannelMsg::NotifyFreePresentItemKChannel notice;
  notice.set_freeitemid(7);
  floats.OnNotifyFreePresentItem(notice);
  for (int paint = 1; paint < 30; ++paint) floats.Draw(nullptr);

  // A picture 200 px high: the base line 81 px above its bottom, at 119; paint 30 has risen 120 px,
  // so the icon's first row lies just above the picture.
  constexpr int kW = 400, kH = 200;
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP target = CreateDib32(dc, kW, kH, &bits);
  ASSERT_TRUE(target && bits);
  HGDIOBJ old = SelectObject(dc, target);
  floats.Draw(dc);
  std::unique_ptr<Gdiplus::Bitmap> copy(CreateBitmapFromHBITMAP(target));
  ASSERT_NE(copy, nullptr);
  auto pixel = [&](int x, int y) {
    Gdiplus::Color c;
    copy->GetPixel(x, y, &c);
    return static_cast<uint32_t>(c.GetValue());
  };
  const int left = 280 + 10;
  EXPECT_EQ(pixel(left + 4, 0) & 0xFFFFFF, 0xFF0000u);  // the icon's second row
  EXPECT_EQ(pixel(left + 4, 14) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(pixel(left + 4, 15), 0u);  // below the icon
  EXPECT_EQ(pixel(left - 1, 5), 0u);
  for (int x = 0; x < kW; ++x) EXPECT_NE(pixel(x, 0) & 0xFFFFFF, 0x0000FFu) << x;
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
  std::filesystem::remove_all(dir);
}

}  // namespace
