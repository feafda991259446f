// The effect overlay's queues under a flood: what each keeps at its ceiling.
#include <gtest/gtest.h>

#include <vector>

#include "orvanta/gifts/effects/BannerQueue.h"
#include "orvanta/gifts/effects/GiftEffectQueue.h"
#include "orvanta/gifts/effects/MountEntryWaitList.h"
#include "testing/app_fixture.h"

namespace {

GiftEffectInfo Gift(uint32_t id) {
  GiftEffectInfo info;
  info.itemid = id;
  return info;
}

std::vector<uint32_t> Ids(const GiftEffectQueue& q) {
  std::vector<uint32_t> ids;
  for (const GiftEffectInfo& g : q.Records()) ids.push_back(g.itemid);
  return ids;
}

// A gift priced 29,900 that the price rule plays next is never the one to go, the cheapest waiting
// gifts go first (of equal prices the one that would play last), and the user's own gift stays.
TEST(EffectQueues, AFloodOfGiftsDropsTheCheapestWaitingNeverTheNextDearOneOrTheUsersOwn) {
  orvanta_test::LogTail log;
  GiftEffectQueue q;
  const uint32_t ceiling = GiftEffectQueue::kCeiling;
  q.Push(Gift(1), 1000);       // playing
  q.Push(Gift(2), 1000);       // waiting, then passed by the dear one
  q.Push(Gift(3), 29900);      // plays next
  q.Push(Gift(4), 100, true);  // the user's own, the cheapest of all
  for (uint32_t i = 0; i < 3 * ceiling; ++i) q.Push(Gift(1000 + i), i < ceiling ? 500 : 1000);
  const std::vector<uint32_t> ids = Ids(q);
  ASSERT_EQ(ids.size(), ceiling);
  EXPECT_EQ(ids[0], 1u);
  EXPECT_EQ(ids[1], 3u);
  EXPECT_EQ(ids[2], 2u);
  EXPECT_EQ(ids[3], 4u);
  // Behind them the gifts priced 1,000 took the cheaper ones' places, the earliest first.
  for (uint32_t i = 4; i < ceiling; ++i) EXPECT_EQ(ids[i], 1000 + ceiling + i - 4) << i;
  EXPECT_NE(log.Text().find("[CGiftEffectPlayObj] "), std::string::npos);
}

TEST(EffectQueues, AFloodOfBannersKeepsTheShownTheEarliestAndTheUsersOwn) {
  CBannerQueue q;
  auto banner = [](uint32_t n) {
    BroadcastInfo info;
    info.dwItemCount = n;
    return BroadcastItem(info);
  };
  for (uint32_t i = 0; i < 3 * CBannerQueue::kCeiling; ++i) q.Push(banner(i));
  q.Push(banner(9999), true);
  ASSERT_EQ(q.Size(), CBannerQueue::kCeiling);
  EXPECT_EQ(q.Items()[0].info.dwItemCount, 0u);
  EXPECT_EQ(q.Items()[CBannerQueue::kCeiling - 2].info.dwItemCount, CBannerQueue::kCeiling - 2);
  EXPECT_EQ(q.Items()[CBannerQueue::kCeiling - 1].info.dwItemCount, 9999u);
}

TEST(EffectQueues, MountEntriesWaitingForTheirHeadsStopAtTheCeilingAGuardBeforeAPlainOne) {
  CMountEntryWaitList waiting;
  auto entry = [](uint32_t user, uint32_t mount) {
    MountEnterInfo e;
    e.cherishid = user;
    e.mountid = mount;
    return e;
  };
  for (uint32_t i = 0; i < CMountEntryWaitList::kCeiling; ++i) EXPECT_TRUE(waiting.Add(entry(100 + i, 1)));
  EXPECT_FALSE(waiting.Add(entry(7, 1)));
  EXPECT_TRUE(waiting.Add(entry(8, 2), 1));        // a guard's entry: the newest plain one goes
  EXPECT_TRUE(waiting.Add(entry(9, 3), 0, true));  // the user's own
  EXPECT_EQ(waiting.Size(), CMountEntryWaitList::kCeiling);
  EXPECT_FALSE(waiting.Waits(7));
  EXPECT_FALSE(waiting.Waits(100 + CMountEntryWaitList::kCeiling - 1));
  EXPECT_TRUE(waiting.Waits(8));
  EXPECT_TRUE(waiting.Waits(9));
}

}  // namespace
