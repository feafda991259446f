/*
 * Holds mount entries back until their user's picture is settled, keeping them in one bounded
 * queue. Answer and Expire both fill in the picture fields inside the predicate given to EraseIf,
 * move the entry to the caller's list and return true so that its emptied slot is erased.
 */
#include "orvanta/gifts/effects/MountEntryWaitList.h"

#include <algorithm>
#include <utility>

bool CMountEntryWaitList::Add(const MountEnterInfo& entry, uint64_t rank, bool kept) {
  return m_entries.Push(entry, rank, kept).added;
}

bool CMountEntryWaitList::Waits(uint32_t userId) const {
  return std::any_of(m_entries.begin(), m_entries.end(),
                     [userId](const MountEnterInfo& entry) { return entry.cherishid == userId; });
}

std::vector<MountEnterInfo> CMountEntryWaitList::Answer(uint32_t userId, uint32_t customHead,
                                                        uint32_t defaultHead, const std::string& path) {
  std::vector<MountEnterInfo> released;
  m_entries.EraseIf([&](MountEnterInfo& entry) {
    if (entry.cherishid != userId) return false;
    entry.customHead = customHead;
    entry.defaultHead = defaultHead;
    entry.headPath = path;
    released.push_back(std::move(entry));
    return true;
  });
  return released;
}

std::vector<MountEnterInfo> CMountEntryWaitList::Expire(uint32_t now) {
  std::vector<MountEnterInfo> released;
  m_entries.EraseIf([&](MountEnterInfo& entry) {
    // With a limit of 5001, an entry of tick 1000 stays at now 6000 and goes at 6001.
    if (now - entry.tick < kLongestWaitMs) return false;
    entry.customHead = 0;
    entry.defaultHead = 1;
    entry.headPath.clear();
    released.push_back(std::move(entry));
    return true;
  });
  return released;
}
