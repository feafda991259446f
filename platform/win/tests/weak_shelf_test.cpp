/*
 * Checks that a shelf shares one object per key while somebody holds it, forgets it afterwards,
 * and settles on one object when several threads make the same key together.
 */
#include "platform/win/weak_shelf.h"

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::win::WeakShelf;

TEST(WeakShelf, SharesWhatIsHeldAndLetsItGoWithItsLastHolder) {
  WeakShelf<std::string, int> shelf;
  int made = 0;
  // The value is the number of makes so far, so it tells which call produced an object.
  auto make = [&] { return std::make_shared<int>(++made); };

  std::shared_ptr<int> first = shelf.Get("a", make);
  std::shared_ptr<int> again = shelf.Get("a", make);
  EXPECT_EQ(first, again);
  EXPECT_EQ(made, 1);
  std::shared_ptr<int> other = shelf.Get("b", make);
  EXPECT_NE(other, first);
  EXPECT_EQ(shelf.Held(), 2u);

  const std::weak_ptr<int> watched = first;
  first.reset();
  again.reset();
  EXPECT_TRUE(watched.expired()) << "the shelf keeps nothing alive";
  EXPECT_EQ(shelf.Held(), 1u);
  // "a" was made as 1 and "b" as 2, so a fresh make gives 3. The temporary pointer is its only
  // holder and dies with this statement.
  EXPECT_EQ(*shelf.Get("a", make), 3) << "made anew once nobody held it";

  EXPECT_EQ(shelf.Get("c", [] { return std::shared_ptr<int>(); }), nullptr);
  EXPECT_EQ(*shelf.Get("c", make), 4) << "nothing made is not shelved";
}

// Threads that make one key at the same moment all leave with one thing.
TEST(WeakShelf, ThreadsMakingOneKeyAtOnceShareTheOneShelvedFirst) {
  constexpr int kThreads = 8;
  WeakShelf<int, int> shelf;
  // Each maker waits here until all eight are running, so no thread can find a finished object
  // early. A shelf that held a lock while making would hang here.
  std::latch allMaking(kThreads);
  std::vector<std::shared_ptr<int>> got(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      got[i] = shelf.Get(7, [&] {
        allMaking.arrive_and_wait();
        return std::make_shared<int>(i);
      });
    });
  for (std::thread& t : threads) t.join();
  for (const auto& g : got) EXPECT_EQ(g, got[0]);
  EXPECT_EQ(shelf.Held(), 1u);
}

}  // namespace
