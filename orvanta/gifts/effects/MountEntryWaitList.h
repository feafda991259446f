// Mount entries waiting for their user's head picture: an answer of the host releases every entry
// of that user; an entry unanswered for 5001 ms goes with the default picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orvanta/app/core/BoundedQueue.h"
#include "orvanta/gifts/effects/MountEnterInfo.h"

class CMountEntryWaitList {
 public:
  static constexpr uint32_t kLongestWaitMs = 5001;
  // Far beyond a normal room's arrivals in 5 s. Past it the newest entry goes (the newcomer, unless
  // it is the user's own or a plain one arrives after a guard's).
  static constexpr size_t kCeiling = 200;

  // Appends the entry, ranked (guards higher) and kept (the user's own); false when it went at once.
  bool Add(const MountEnterInfo& entry, uint64_t rank = 0, bool kept = false);
  // Whether an entry of the user waits already (its head picture is asked for).
  bool Waits(uint32_t userId) const;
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
  CBoundedQueue<MountEnterInfo> m_entries{"CMountEntryWaitList", kCeiling, false};
};
