#include "orvanta/app/text/FillerWordMatcher.h"

uint64_t CharMask(std::u16string_view text) {
  uint64_t mask = 0;
  for (char16_t ch : text) mask |= uint64_t{1} << ((static_cast<uint32_t>(ch) * 0x9E37u >> 7) & 63);
  return mask;
}

bool CFillerWordMatcher::Build(const std::vector<std::u16string>& words) {
  m_words.clear();
  m_byFirstChar.clear();
  for (const std::u16string& word : words) {
    if (word.empty()) continue;
    m_byFirstChar[word[0]].push_back(static_cast<uint32_t>(m_words.size()));
    m_words.push_back(Word{word, CharMask(word)});
  }
  return !m_words.empty();
}

bool CFillerWordMatcher::Search(std::u16string_view text, size_t* start, size_t* end) const {
  if (m_words.empty()) return false;
  const uint64_t textMask = CharMask(text);
  for (size_t at = 0; at < text.size(); ++at) {
    const auto it = m_byFirstChar.find(text[at]);
    if (it == m_byFirstChar.end()) continue;
    for (uint32_t index : it->second) {
      const Word& word = m_words[index];
      if ((word.mask & ~textMask) != 0) continue;
      if (MatchAt(word, text, at, end)) {
        *start = at;
        return true;
      }
    }
  }
  return false;
}

bool CFillerWordMatcher::MatchAt(const Word& w, std::u16string_view text, size_t start, size_t* end) const {
  const size_t k = w.text.size();
  if (k == 1) {
    *end = start + 1;
    return true;  // the first character was matched by the caller
  }
  const int32_t n = static_cast<int32_t>(text.size());
  const int32_t s = static_cast<int32_t>(start);
  const int32_t span = n - s;
  if (static_cast<int32_t>(k) > span) return false;
  // reach[x - s]: the last position the next character may take when the fillers start at x.
  m_reach.assign(static_cast<size_t>(span) + 1, 0);
  int32_t firstStop = n;
  for (int32_t x = n; x > s; --x) {
    if (x < n && !IsFiller(text[static_cast<size_t>(x)])) firstStop = x;
    m_reach[static_cast<size_t>(x - s)] = firstStop < n - 1 ? firstStop : n - 1;
  }
  // lastOk of step i at j: the last position <= j where characters i..k-1 can be completed.
  m_lastOk.assign(k * static_cast<size_t>(span), -1);
  auto lastOk = [&](size_t i, int32_t j) -> int32_t& {
    return m_lastOk[i * static_cast<size_t>(span) + (j - s)];
  };
  for (size_t i = k - 1; i >= 1; --i) {
    int32_t last = -1;
    for (int32_t j = s; j < n; ++j) {
      bool ok = text[static_cast<size_t>(j)] == w.text[i];
      if (ok && i + 1 < k) ok = j + 1 < n && lastOk(i + 1, m_reach[static_cast<size_t>(j + 1 - s)]) >= j + 1;
      if (ok) last = j;
      lastOk(i, j) = last;
    }
  }
  if (s + 1 >= n || lastOk(1, m_reach[1]) < s + 1) return false;
  // The greedy fillers leave each character at the last place from which the rest still completes.
  int32_t pos = s;
  for (size_t i = 1; i < k; ++i) pos = lastOk(i, m_reach[static_cast<size_t>(pos + 1 - s)]);
  *end = static_cast<size_t>(pos) + 1;
  return true;
}
