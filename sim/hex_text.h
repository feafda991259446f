// Hexadecimal payloads as the simulators' scripts write them ("0a 1b2c"): white space between
// digits is ignored.
#pragma once

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// The bytes, or nothing when a character is not a hexadecimal digit or the digits are odd in number.
inline std::optional<std::string> ParseHexBytes(std::string_view text) {
  std::string bytes;
  int high = -1;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (isspace(u)) continue;
    if (!isxdigit(u)) return std::nullopt;
    const int nibble = isdigit(u) ? u - '0' : tolower(u) - 'a' + 10;
    if (high < 0) {
      high = nibble;
    } else {
      bytes.push_back(static_cast<char>(high << 4 | nibble));
      high = -1;
    }
  }
  if (high >= 0) return std::nullopt;
  return bytes;
}

}  // namespace sim
