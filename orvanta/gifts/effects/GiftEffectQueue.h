// The gifts waiting for the effect player, the first one playing: expensive gifts wait ahead of
// cheaper ones. A flooded room drops the cheapest waiting gift (of equal prices the one that would
// play last) rather than queue for hours, and never the user's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "orvanta/app/core/BoundedQueue.h"
#include "orvanta/gifts/effects/GiftEffectInfo.h"

class GiftEffectQueue {
 public:
  // Far beyond a normal room: each effect plays for a second or more.
  static constexpr size_t kCeiling = 200;

  // Queues a copy by its item's price (hundredths; 29900 and more plays before cheaper waiting
  // gifts). The price stays with the copy: placing a gift never asks the catalogue again for the
  // gifts already waiting, which made a flood of expensive gifts quadratic. `own`: the user's gift.
  void Push(const GiftEffectInfo& info, uint32_t price, bool own = false);
  // The playing record; the queue must not be empty.
  const GiftEffectInfo& Front() const { return m_items.front(); }
  void PopFront() { m_items.pop_front(); }
  void Clear() { m_items.clear(); }
  bool Empty() const { return m_items.empty(); }
  size_t Size() const { return m_items.size(); }
  // The records in playing order.
  std::vector<GiftEffectInfo> Records() const;

 private:
  CBoundedQueue<GiftEffectInfo> m_items{"CGiftEffectPlayObj", kCeiling, true};
};
