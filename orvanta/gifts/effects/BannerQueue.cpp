/*
 * Times the banner at the front of the queue in ticks and pixel offsets. Start zeroes both
 * counters, and successive Advance calls place the banner, hold it and scroll it; once its end
 * reaches the control's left edge it is popped and the next one started. The offset counts from
 * startLeft, so it falls as the banner moves left.
 */
#include "orvanta/gifts/effects/BannerQueue.h"

#include <algorithm>
#include <iterator>
#include <utility>

int32_t CBannerQueue::HoldTicks(size_t queued) {
  const int64_t ticks = 60 - 2 * static_cast<int64_t>(std::min<size_t>(queued, 1000));
  return static_cast<int32_t>(std::max<int64_t>(ticks, 20));
}

int32_t CBannerQueue::ScrollStep(int centre, int end, size_t queued) {
  if (end >= centre + 250) return 3;
  // With centre 400, end 600 and 2 items queued this is 20 + 250 + 400 - 600 = 70, a step of 10.
  const uint32_t behind = static_cast<uint32_t>(10 * std::min<size_t>(queued, 100000) + 250 + centre - end);
  return static_cast<int32_t>(behind / 10 + 3);
}

bool CBannerQueue::Push(BroadcastItem item, bool own) {
  return m_items.Push(std::move(item), 0, own).added && m_items.size() == 1;
}

void CBannerQueue::Start() {
  m_offset = 0;
  m_tick = 0;
  const int32_t hold = HoldTicks(m_items.size());
  for (BroadcastItem& item : m_items) item.holdTicks = hold;
}

CBannerQueue::Step CBannerQueue::Advance(const Geometry& g, bool hovered) {
  if (m_items.empty()) return Step::kEmpty;
  if (hovered) return Step::kFrozen;
  BroadcastItem& item = m_items.front();
  ++m_tick;
  if (m_tick == 1) {
    m_offset = g.controlLeft - g.startLeft;
    return Step::kRedraw;
  }
  if (m_tick < item.holdTicks) return m_tick % 3 == 0 ? Step::kRedraw : Step::kStill;

  const int centre = (g.controlLeft + g.controlRight) / 2;
  const int end = g.startLeft + m_offset + item.contentWidth;
  m_offset -= ScrollStep(centre, end, m_items.size());
  if (g.startLeft + m_offset + item.contentWidth > g.controlLeft) return Step::kScrolled;
  m_items.pop_front();
  if (m_items.empty()) return Step::kFinished;
  Start();
  return Step::kNext;
}
