#include "orvanta/gifts/effects/GiftEffectQueue.h"

#include <algorithm>
#include <iterator>

void GiftEffectQueue::DropOldestWaiting() {
  if (m_items.size() < 2) return;
  // Expensive gifts jump ahead, so the oldest waiting one may stand anywhere behind the playing one.
  auto oldest = std::min_element(std::next(m_items.begin()), m_items.end(),
                                 [](const Entry& a, const Entry& b) { return a.arrival < b.arrival; });
  m_items.erase(oldest);
}

void GiftEffectQueue::Push(const GiftEffectInfo& info, uint32_t price) {
  for (size_t drop = m_ceiling.MakeRoom(m_items.size()); drop > 0; --drop) DropOldestWaiting();
  const Entry entry{info, price, m_arrivals++};
  // An expensive gift plays next; the playing one is never displaced, equal prices keep their order.
  if (m_items.size() >= 2 && price / 100 > 298) {
    auto cheaper = std::find_if(std::next(m_items.begin()), m_items.end(),
                                [price](const Entry& waiting) { return waiting.price < price; });
    m_items.insert(cheaper, entry);
    return;
  }
  m_items.push_back(entry);
}

std::vector<GiftEffectInfo> GiftEffectQueue::Records() const {
  std::vector<GiftEffectInfo> records;
  records.reserve(m_items.size());
  for (const Entry& entry : m_items) records.push_back(entry.info);
  return records;
}
