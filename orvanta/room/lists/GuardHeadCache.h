// The head pictures the host named for guards, kept for the room: a list shown again asks the host
// only about users it has not answered for lately, instead of one synchronous question per row each
// time. An answer grows old, as a user may change the picture: then the next list asks again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>

#include "platform/mfc/cstring.h"

struct GuardHead {
  uint32_t customHead = 0;
  uint32_t defaultHead = 1;
  CString path;
};

class CGuardHeadCache {
 public:
  // Users remembered: far more than a performer's guards. The earliest remembered go first.
  static constexpr size_t kCeiling = 1024;
  // A question unanswered this long is asked again.
  static constexpr uint32_t kAskAgainMs = 10000;
  // An answer older than this is asked for again (its picture still shows meanwhile).
  static constexpr uint32_t kAnswerKeptMs = 5 * 60 * 1000;

  // The host's answer for the user, if one came.
  const GuardHead* Find(uint32_t userId) const;
  // Whether to ask the host about the user now (no answer within kAnswerKeptMs, no question within
  // kAskAgainMs); when true the question counts as asked at `now`.
  bool ShouldAsk(uint32_t userId, uint32_t now);
  void Store(uint32_t userId, GuardHead head, uint32_t now);
  size_t Size() const { return m_users.size(); }

 private:
  struct User {
    std::optional<GuardHead> head;
    uint32_t askedAt = 0;
    uint32_t answeredAt = 0;
  };
  User& Remember(uint32_t userId);

  std::unordered_map<uint32_t, User> m_users;
  std::deque<uint32_t> m_order;  // first remembered first
};
