#include "orvanta/gifts/effects/MountEnterInfo.h"

#include <cstring>
#include <string>

#include "orvanta/Net/ChannelRequests.h"

void MountEnterInfo::SetChannelNickName(std::string_view name) {
  // A half character at the cut would show as garbage, so it goes whole.
  const std::string cut = CutAnsiText(std::string(name), sizeof channelnickname - 1);
  std::memcpy(channelnickname, cut.data(), cut.size());
  std::memset(channelnickname + cut.size(), 0, sizeof channelnickname - cut.size());
}
