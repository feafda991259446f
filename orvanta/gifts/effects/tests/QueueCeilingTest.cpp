// The effect and banner queues under a flood: far past their ceiling they keep what plays or shows,
// drop their oldest waiting items and log one line per burst.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "orvanta/gifts/effects/BannerQueue.h"
#include "orvanta/gifts/effects/GiftEffectQueue.h"
#include "testing/app_fixture.h"

namespace {

size_t Count(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

// One queue seen the same way: push item `i`, the items in order, empty it.
struct Queue {
  const char* name;  // its log tag
  size_t ceiling;
  std::function<void(uint32_t)> push;
  std::function<std::vector<uint32_t>()> items;
  std::function<void()> clear;
};

TEST(QueueCeilings, AFloodKeepsTheFrontDropsTheOldestWaitingAndLogsOncePerBurst) {
  GiftEffectQueue cheapGifts, dearGifts;
  CBannerQueue banners;
  auto gift = [](uint32_t i) {
    GiftEffectInfo info;
    info.itemid = i;
    return info;
  };
  auto giftIds = [](const GiftEffectQueue& q) {
    std::vector<uint32_t> ids;
    for (const GiftEffectInfo& g : q.Records()) ids.push_back(g.itemid);
    return ids;
  };
  const std::vector<Queue> queues = {
      {"CGiftEffectPlayObj", GiftEffectQueue::kCeiling, [&](uint32_t i) { cheapGifts.Push(gift(i), 1000); },
       [&] { return giftIds(cheapGifts); }, [&] { cheapGifts.Clear(); }},
      // Expensive gifts jump ahead of the cheap one waiting, which is still the oldest and goes first.
      {"CGiftEffectPlayObj", GiftEffectQueue::kCeiling,
       [&](uint32_t i) { dearGifts.Push(gift(i), i <= 1 ? 1000 : 29900); },
       [&] { return giftIds(dearGifts); }, [&] { dearGifts.Clear(); }},
      {"CBroadcastEffectObj", CBannerQueue::kCeiling,
       [&](uint32_t i) {
         BroadcastInfo info;
         info.dwItemCount = i;
         banners.Push(BroadcastItem(info));
       },
       [&] {
         std::vector<uint32_t> ids;
         for (const BroadcastItem& item : banners.Items()) ids.push_back(item.info.dwItemCount);
         return ids;
       },
       [&] { banners.Clear(); }},
  };
  for (const Queue& q : queues) {
    SCOPED_TRACE(q.name);
    const std::string tag = std::string("[") + q.name + "] ";
    orvanta_test::LogTail log;
    const uint32_t pushed = static_cast<uint32_t>(q.ceiling * 5);
    for (uint32_t i = 0; i < pushed; ++i) q.push(i);
    // What plays or shows stays; behind it the newest wait, in arrival order.
    std::vector<uint32_t> expected{0};
    for (uint32_t i = pushed - static_cast<uint32_t>(q.ceiling) + 1; i < pushed; ++i) expected.push_back(i);
    EXPECT_EQ(q.items(), expected);
    EXPECT_EQ(Count(log.Text(), tag), 1u) << log.Text();

    // Drained, a new flood is a new burst; below the ceiling nothing goes and nothing is logged.
    q.clear();
    for (uint32_t i = 0; i < q.ceiling; ++i) q.push(i);
    EXPECT_EQ(q.items().size(), q.ceiling);
    EXPECT_EQ(Count(log.Text(), tag), 1u);
    q.push(static_cast<uint32_t>(q.ceiling));
    EXPECT_EQ(Count(log.Text(), tag), 2u);
    EXPECT_EQ(q.items().front(), 0u);
    EXPECT_EQ(q.items()[1], 2u);
  }
}

}  // namespace
