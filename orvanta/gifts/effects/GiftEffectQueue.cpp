#include "orvanta/gifts/effects/GiftEffectQueue.h"

void GiftEffectQueue::Push(const GiftEffectInfo& info, uint32_t price, bool own) {
  size_t at = m_items.size();
  // An expensive gift plays next; the playing one is never displaced, equal prices keep their order.
  if (m_items.size() >= 2 && price / 100 > 298) {
    for (at = 1; at < m_items.size() && m_items.Rank(at) >= price; ++at) {
    }
  }
  m_items.Insert(at, info, price, own);
}

std::vector<GiftEffectInfo> GiftEffectQueue::Records() const {
  return {m_items.begin(), m_items.end()};
}
