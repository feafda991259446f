// Mount entries waiting for their user's head picture: an answer of the host releases every entry
// of that user; an entry unanswered for 5001 ms goes with the default picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orvanta/gifts/effects/MountEnterInfo.h"

class CMountEntryWaitList {
 public:
  static constexpr uint32_t kLongestWaitMs = 5001;

  // Appends the entry; true when it is now the only one waiting.
  bool Add(const MountEnterInfo& entry);
  // Takes out, in order, every entry of the user with the answer's picture.
  std::vector<MountEnterInfo> Answer(uint32_t userId, uint32_t customHead, uint32_t defaultHead,
                                     const std::string& path);
  // Takes out, in order, every entry that has waited kLongestWaitMs or more by `now`, with the
  // default picture.
  std::vector<MountEnterInfo> Expire(uint32_t now);
  void Clear() { m_entries.clear(); }
  bool Empty() const { return m_entries.empty(); }
  size_t Size() const { return m_entries.size(); }

 private:
  std::vector<MountEnterInfo> m_entries;
};
