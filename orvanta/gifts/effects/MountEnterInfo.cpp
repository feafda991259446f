#include "orvanta/gifts/effects/MountEnterInfo.h"

#include <cstring>

void MountEnterInfo::SetChannelNickName(std::string_view name) {
  constexpr size_t kMax = sizeof channelnickname - 1;
  size_t n = 0;
  while (n < name.size()) {
    const auto lead = static_cast<unsigned char>(name[n]);
    const size_t width = lead >= 0x81 && lead <= 0xFE ? 2 : 1;
    // A half character at the cut would show as garbage, so it goes whole.
    if (n + width > kMax || n + width > name.size()) break;
    n += width;
  }
  std::memcpy(channelnickname, name.data(), n);
  std::memset(channelnickname + n, 0, sizeof channelnickname - n);
}
