// The room queues' one ceiling: what a full queue drops, and its log of a burst.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvanta/app/core/BoundedQueue.h"
#include "testing/app_fixture.h"

namespace {

// One entry as Push and Insert take it. When the queue overflows, a lower rank goes first and kept
// entries are passed over.
struct Item {
  int id;
  uint64_t rank;
  bool kept;
};

std::vector<int> Ids(const CBoundedQueue<int>& q) {
  return {q.begin(), q.end()};
}

// Each case fills the queue to its ceiling of 4 and inserts one more. The entry to go is the
// lowest-ranked one that is not kept, newcomer included, and among equals the one nearest the
// back. With ranks 10, 5, 10, 5 and a 299 inserted at 1, the order is 1, 5, 2, 3, 4; entries 2 and
// 4 tie at rank 5, so 4 goes.
TEST(BoundedQueue, AFullQueueDropsWhatShowsLeast) {
  struct Case {
    const char* name;
    // When true, the entry at index 0 cannot be dropped, whatever its rank.
    bool frontStays;
    std::vector<Item> before;  // pushed in order into a queue of ceiling 4
    Item pushed;
    size_t at;  // where the newcomer goes
    std::vector<int> after;
    // The id that went, or 0 when the queue grew past its ceiling instead; the ids in the table
    // start at 1 to leave 0 free.
    int dropped;
  };
  const std::vector<Case> cases = {
      {"equal ranks: the newcomer goes, the oldest stay",
       true,
       {{1, 0, false}, {2, 0, false}, {3, 0, false}, {4, 0, false}},
       {5, 0, false},
       4,
       {1, 2, 3, 4},
       5},
      {"the cheapest waiting goes, not the dear one next in line",
       true,
       {{1, 10, false}, {2, 299, false}, {3, 10, false}, {4, 10, false}},
       {5, 50, false},
       4,
       {1, 2, 3, 5},
       4},
      {"a dear newcomer placed early pushes out the last of the cheapest",
       true,
       {{1, 10, false}, {2, 5, false}, {3, 10, false}, {4, 5, false}},
       {5, 299, false},
       1,
       {1, 5, 2, 3},
       4},
      {"the front stays even when it is the cheapest",
       true,
       {{1, 0, false}, {2, 9, false}, {3, 9, false}, {4, 9, false}},
       {5, 9, false},
       4,
       {1, 2, 3, 4},
       5},
      {"without a staying front the cheapest front goes",
       false,
       {{1, 0, false}, {2, 9, false}, {3, 9, false}, {4, 9, false}},
       {5, 9, false},
       4,
       {2, 3, 4, 5},
       1},
      {"kept items never go: an own newcomer takes the newest other's place",
       true,
       {{1, 0, false}, {2, 0, false}, {3, 0, true}, {4, 0, true}},
       {5, 0, true},
       4,
       {1, 3, 4, 5},
       2},
      {"kept items are passed over: of the rest the newest cheapest goes",
       true,
       {{1, 0, false}, {2, 0, true}, {3, 7, false}, {4, 0, false}},
       {5, 0, false},
       4,
       {1, 2, 3, 4},
       5},
      {"only kept ones waiting: an own newcomer passes the ceiling",
       true,
       {{1, 0, false}, {2, 0, true}, {3, 0, true}, {4, 0, true}},
       {5, 0, true},
       4,
       {1, 2, 3, 4, 5},
       0},
      {"only kept ones waiting: another's newcomer goes",
       true,
       {{1, 0, false}, {2, 0, true}, {3, 0, true}, {4, 0, true}},
       {5, 0, false},
       4,
       {1, 2, 3, 4},
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBoundedQueue<int> q("Test", 4, c.frontStays);
    for (const Item& item : c.before) ASSERT_TRUE(q.Push(item.id, item.rank, item.kept).added);
    const auto pushed = q.Insert(c.at, c.pushed.id, c.pushed.rank, c.pushed.kept);
    EXPECT_EQ(Ids(q), c.after);
    // Insert reports the newcomer as not added exactly when the newcomer itself is what was
    // dropped.
    EXPECT_EQ(pushed.added, c.dropped != c.pushed.id);
    EXPECT_EQ(pushed.dropped.value_or(0), c.dropped);
  }
}

// Kept entries may pass the ceiling, but only up to twice its value: with 3, ids 0 to 5 stay and 6
// to 9 are turned away although they are kept too.
TEST(BoundedQueue, KeptItemsStopAtTwiceTheCeiling) {
  CBoundedQueue<int> q("Test", 3, true);
  for (int i = 0; i < 10; ++i) q.Push(i, 0, true);
  EXPECT_EQ(q.size(), 2 * q.Ceiling());
  EXPECT_EQ(Ids(q), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(BoundedQueue, LogsOncePerBurstAndAgainAfterDrainingToHalf) {
  auto count = [](const std::string& text) {
    size_t n = 0;
    // The queue's name in brackets marks its log lines, so lines from other sources are not
    // counted.
    for (size_t at = text.find("[Flooded] "); at != std::string::npos; at = text.find("[Flooded] ", at + 1))
      ++n;
    return n;
  };
  orvanta_test::LogTail log;
  CBoundedQueue<int> q("Flooded", 10, true);
  // The first 10 fit and the other 40 each cost an entry, yet one line is logged.
  for (int i = 0; i < 50; ++i) q.Push(i);
  EXPECT_EQ(q.size(), 10u);
  EXPECT_EQ(count(log.Text()), 1u) << log.Text();
  while (q.size() > 6) q.pop_front();
  q.Push(99);  // still above half: the same burst
  // From 7 entries three more fit and seven overflow, still without a second line.
  for (int i = 0; i < 10; ++i) q.Push(i);
  EXPECT_EQ(count(log.Text()), 1u);
  while (q.size() > 5) q.pop_front();
  // Five is exactly half of the ceiling, which is enough to end the burst, so the next overflow
  // logs again.
  for (int i = 0; i < 10; ++i) q.Push(i);
  EXPECT_EQ(count(log.Text()), 2u) << log.Text();
}

}  // namespace
