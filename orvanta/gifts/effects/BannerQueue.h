// The banners waiting and the one shown: how long it stands, how far it has scrolled and when it is
// done. The banner player drives it every 70 ms and draws what it says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orvanta/app/core/BoundedQueue.h"
#include "orvanta/gifts/effects/BroadcastItem.h"

class CBannerQueue {
 public:
  // Far beyond a normal room: each banner stands for 1.4 s or more.
  static constexpr size_t kCeiling = 100;

  // Where the banner control lies (window client x) and where the scroll offset counts from.
  struct Geometry {
    int controlLeft = 0;
    int controlRight = 0;
    int startLeft = 0;
  };
  enum class Step {
    kEmpty,     // nothing queued
    kFrozen,    // the mouse rests on the banner: nothing moved
    kStill,     // holding, nothing to redraw
    kRedraw,    // holding, redraw (the badge animates)
    kScrolled,  // moved left
    kNext,      // the shown banner is done and the next one starts
    kFinished,  // the last banner is done
  };

  // Hold ticks of every queued item when `queued` items wait: 60 - 2n, at least 20.
  static int32_t HoldTicks(size_t queued);
  // Pixels a banner moves in one tick: 3 while its end lies at or right of centre + 250, then one
  // more for every 10 px past that and one for every 10 items queued.
  static int32_t ScrollStep(int centre, int end, size_t queued);

  // Appends the item; true when it is the only one, so the banner starts (see Start). At the ceiling
  // the newest waiting banner goes (the newcomer, unless it is the user's own); the one shown stays.
  bool Push(BroadcastItem item, bool own = false);
  // The first item starts from the beginning: offset 0, tick 0, holds recomputed.
  void Start();
  // One tick of 70 ms.
  Step Advance(const Geometry& geometry, bool hovered);
  void Clear() { m_items.clear(); }

  bool Empty() const { return m_items.empty(); }
  size_t Size() const { return m_items.size(); }
  const BroadcastItem* Front() const { return m_items.empty() ? nullptr : &m_items.front(); }
  const CBoundedQueue<BroadcastItem>& Items() const { return m_items; }
  int32_t Tick() const { return m_tick; }
  int32_t Offset() const { return m_offset; }

 private:
  CBoundedQueue<BroadcastItem> m_items{"CBroadcastEffectObj", kCeiling, true};
  int32_t m_tick = 0;
  int32_t m_offset = 0;
};
