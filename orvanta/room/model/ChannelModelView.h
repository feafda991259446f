// What the channel model shows in the room's panels; the room window implements it while it has its
// window, tests record it.
#pragma once

#include <cstdint>
#include <string>

class IChannelModelView {
 public:
  virtual ~IChannelModelView() = default;
  // A new performer before its profile: the anchor panel's name gets the id (or the room's fixed
  // name for nobody), its fans "0", the not-following state; the fans-task button follows switch 13.
  virtual void ShowPerformerPlaceholder(uint32_t performerId) = 0;
  // The performer's profile: name (8-bit), fans and follow state, the default head picture.
  virtual void ShowPerformerProfile(const std::string& nick, uint32_t fans, uint32_t following) = 0;
  virtual void ShowOnlineCount(uint32_t total) = 0;
  // The own wealth as the channel knows it; `changed` when it differed from the user's.
  virtual void ShowOwnWealth(uint32_t level, uint32_t star, bool changed) = 0;
};
