// The mount entry: the head-picture wait and the card's place on each frame.
#include <gtest/gtest.h>

#include <vector>

#include "orvanta/gifts/effects/MountCardPlacer.h"
#include "orvanta/gifts/effects/MountEntryWaitList.h"

namespace {

MountEnterInfo Entry(uint32_t user, uint32_t mount, uint32_t tick) {
  MountEnterInfo e;
  e.cherishid = user;
  e.mountid = mount;
  e.tick = tick;
  return e;
}

TEST(MountHeadWait, OneAnswerReleasesEveryEntryOfItsUserInOrder) {
  CMountEntryWaitList waiting;
  EXPECT_TRUE(waiting.Add(Entry(30003, 1, 100)));
  EXPECT_FALSE(waiting.Add(Entry(40004, 2, 100)));
  EXPECT_FALSE(waiting.Add(Entry(30003, 3, 200)));
  EXPECT_TRUE(waiting.Answer(55555, 1, 7, "x.bmp").empty());  // nobody waits for it
  const std::vector<MountEnterInfo> released = waiting.Answer(30003, 1, 7, "h.bmp");
  ASSERT_EQ(released.size(), 2u);
  EXPECT_EQ(released[0].mountid, 1u);
  EXPECT_EQ(released[1].mountid, 3u);
  EXPECT_EQ(released[1].customHead, 1u);
  EXPECT_EQ(released[1].defaultHead, 7u);
  EXPECT_EQ(released[1].headPath, "h.bmp");
  EXPECT_EQ(waiting.Size(), 1u);
}

TEST(MountHeadWait, UnansweredEntriesGoWithTheDefaultHeadAfter5001Ms) {
  CMountEntryWaitList waiting;
  waiting.Add(Entry(0, 1, 1000));  // user 0: no question was asked
  waiting.Add(Entry(30003, 2, 4000));
  EXPECT_TRUE(waiting.Expire(1000 + 5000).empty());
  const std::vector<MountEnterInfo> first = waiting.Expire(1000 + 5001);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].mountid, 1u);
  EXPECT_EQ(first[0].customHead, 0u);
  EXPECT_EQ(first[0].defaultHead, 1u);
  EXPECT_TRUE(first[0].headPath.empty());
  EXPECT_EQ(waiting.Expire(4000 + 5001).size(), 1u);
  EXPECT_TRUE(waiting.Empty());
  // The tick counter wraps without releasing early.
  waiting.Add(Entry(1, 1, 0xFFFFFF00u));
  EXPECT_TRUE(waiting.Expire(0x100).empty());
  EXPECT_EQ(waiting.Expire(0xFFFFFF00u + 5001).size(), 1u);
}

TEST(MountCard, StandsCentredThenSlidesLeftOverTheLastFramesAndGoes) {
  const RECT form{0, 0, 1060, 700}, control{30, 100, 1030, 600};
  const SIZE card{200, 60};
  std::vector<int> xs;
  std::vector<bool> shown;
  for (int frame = 1; frame <= 30; ++frame) {
    const MountCardPlace p = CMountCardPlacer::Place(control, form, card, frame, 30, 9);
    xs.push_back(p.rect.left);
    shown.push_back(p.show);
    EXPECT_EQ(p.rect.bottom, control.bottom - 60 + card.cy);
  }
  EXPECT_FALSE(shown[2]);  // frames 1-3 keep it as it was
  EXPECT_TRUE(shown[3]);
  for (int frame = 1; frame <= 25; ++frame) EXPECT_EQ(xs[frame - 1], 430) << frame;
  EXPECT_EQ((std::vector<int>(xs.begin() + 25, xs.begin() + 29)), (std::vector<int>{322, 215, 107, 0}));
  EXPECT_GT(xs[29], form.right);  // gone at the last frame
  for (uint32_t still : {1000u, 1002u}) {
    EXPECT_EQ(CMountCardPlacer::Place(control, form, card, 28, 30, still).rect.left, 430) << still;
  }
  EXPECT_EQ(CMountCardPlacer::Place(control, form, card, 28, 30, 1003).rect.left, 415);
  struct Lift {
    uint32_t mount;
    int up;
  } lifts[] = {{18, 140}, {20, 150}, {1002, 150}, {1003, 150}, {1001, 200}, {9, 0}};
  for (const Lift& l : lifts)
    EXPECT_EQ(CMountCardPlacer::Place(control, form, card, 5, 30, l.mount).rect.bottom,
              control.bottom - 60 + card.cy - l.up)
        << l.mount;
  // Short mounts neither show nor slide it.
  EXPECT_FALSE(CMountCardPlacer::Place(control, form, card, 8, 9, 9).show);
  EXPECT_EQ(CMountCardPlacer::Place(control, form, card, 8, 9, 9).rect.left, 430);
}

TEST(MountCard, GuardsAndSweetheartMountsHaveNone) {
  EXPECT_TRUE(CMountCardPlacer::HasCard(9, false));
  EXPECT_FALSE(CMountCardPlacer::HasCard(9, true));
  EXPECT_FALSE(CMountCardPlacer::HasCard(10001, false));
  EXPECT_FALSE(CMountCardPlacer::HasCard(10002, false));
  EXPECT_TRUE(CMountCardPlacer::HasCard(10003, false));
}

}  // namespace
