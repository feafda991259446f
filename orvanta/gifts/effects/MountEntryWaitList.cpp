#include "orvanta/gifts/effects/MountEntryWaitList.h"

#include <utility>

bool CMountEntryWaitList::Add(const MountEnterInfo& entry) {
  m_entries.push_back(entry);
  return m_entries.size() == 1;
}

std::vector<MountEnterInfo> CMountEntryWaitList::Answer(uint32_t userId, uint32_t customHead,
                                                        uint32_t defaultHead, const std::string& path) {
  std::vector<MountEnterInfo> released, kept;
  for (MountEnterInfo& entry : m_entries) {
    if (entry.cherishid != userId) {
      kept.push_back(std::move(entry));
      continue;
    }
    entry.customHead = customHead;
    entry.defaultHead = defaultHead;
    entry.headPath = path;
    released.push_back(std::move(entry));
  }
  m_entries = std::move(kept);
  return released;
}

std::vector<MountEnterInfo> CMountEntryWaitList::Expire(uint32_t now) {
  std::vector<MountEnterInfo> released, kept;
  for (MountEnterInfo& entry : m_entries) {
    if (now - entry.tick < kLongestWaitMs) {
      kept.push_back(std::move(entry));
      continue;
    }
    entry.customHead = 0;
    entry.defaultHead = 1;
    entry.headPath.clear();
    released.push_back(std::move(entry));
  }
  m_entries = std::move(kept);
  return released;
}
