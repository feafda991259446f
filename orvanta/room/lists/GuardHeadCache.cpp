/*
 * Keeps one entry per user in a map and the ids in arrival order in a queue; both change only in
 * Remember, so a full cache drops its earliest id.
 */
#include "orvanta/room/lists/GuardHeadCache.h"

#include <utility>

const GuardHead* CGuardHeadCache::Find(uint32_t userId) const {
  auto it = m_users.find(userId);
  return it != m_users.end() && it->second.head ? &*it->second.head : nullptr;
}

CGuardHeadCache::User& CGuardHeadCache::Remember(uint32_t userId) {
  auto it = m_users.find(userId);
  if (it != m_users.end()) return it->second;
  if (m_users.size() >= kCeiling) {
    m_users.erase(m_order.front());
    m_order.pop_front();
  }
  m_order.push_back(userId);
  return m_users[userId];
}

bool CGuardHeadCache::ShouldAsk(uint32_t userId, uint32_t now) {
  // Taken before Remember adds the entry: a new user's zero askedAt could otherwise look recent.
  // The unsigned differences survive a wrap of the tick counter.
  const bool known = m_users.count(userId) != 0;
  User& user = Remember(userId);
  if (known && now - user.askedAt < kAskAgainMs) return false;
  if (user.head && now - user.answeredAt < kAnswerKeptMs) return false;
  user.askedAt = now;
  return true;
}

void CGuardHeadCache::Store(uint32_t userId, GuardHead head, uint32_t now) {
  User& user = Remember(userId);
  user.head = std::move(head);
  user.answeredAt = now;
}
