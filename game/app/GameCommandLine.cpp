/*
 * Cuts the command line at blanks and reads its words as numbers. ParseWindowToken refuses
 * anything but a whole non-zero 32-bit decimal, while ParseNumberToken takes the leading digits
 * and does not fail.
 */
#include "game/app/GameCommandLine.h"

std::vector<std::u16string> SplitGameCommandLine(const std::u16string& line, bool skipProgram) {
  std::vector<std::u16string> tokens;
  std::u16string word;
  // The added blank closes the last word; runs of blanks give no empty tokens.
  for (char16_t c : line + u" ") {
    if (c == u' ') {
      if (!word.empty()) tokens.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (skipProgram && !tokens.empty()) tokens.erase(tokens.begin());
  return tokens;
}

bool ParseWindowToken(const std::u16string& token, uint32_t* value) {
  // Ten digits are enough for 4294967295 and cannot overflow 64 bits.
  if (token.empty() || token.size() > 10) return false;
  uint64_t v = 0;
  for (char16_t c : token) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + static_cast<uint64_t>(c - u'0');
  }
  if (v == 0 || v > 0xFFFFFFFFull) return false;
  *value = static_cast<uint32_t>(v);
  return true;
}

uint32_t ParseNumberToken(const std::u16string& token) {
  uint64_t v = 0;
  for (char16_t c : token) {
    if (c < u'0' || c > u'9') break;
    v = v * 10 + static_cast<uint64_t>(c - u'0');
    // Clamps before v can overflow: "4294967296" gives 4294967295.
    if (v > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  }
  return static_cast<uint32_t>(v);
}
