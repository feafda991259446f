// The gifts waiting for the effect player, the first one playing: expensive gifts wait ahead of
// cheaper ones, and a flooded room drops its oldest waiting gifts rather than queue for hours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "orvanta/gifts/QueueCeiling.h"
#include "orvanta/gifts/effects/GiftEffectInfo.h"

class GiftEffectQueue {
 public:
  // Far beyond a normal room: each effect plays for a second or more.
  static constexpr size_t kCeiling = 200;

  // Queues a copy by its item's price (hundredths; 29900 and more plays before cheaper waiting
  // gifts). The price stays with the copy: placing a gift never asks the catalogue again for the
  // gifts already waiting, which made a flood of expensive gifts quadratic.
  void Push(const GiftEffectInfo& info, uint32_t price);
  // The playing record; the queue must not be empty.
  const GiftEffectInfo& Front() const { return m_items.front().info; }
  void PopFront() { m_items.pop_front(); }
  void Clear() { m_items.clear(); }
  bool Empty() const { return m_items.empty(); }
  size_t Size() const { return m_items.size(); }
  // The records in playing order.
  std::vector<GiftEffectInfo> Records() const;

 private:
  struct Entry {
    GiftEffectInfo info;
    uint32_t price;
    uint64_t arrival;
  };
  void DropOldestWaiting();

  std::list<Entry> m_items;
  uint64_t m_arrivals = 0;
  CQueueCeiling m_ceiling{"CGiftEffectPlayObj", kCeiling};
};
