/*
 * Builds a word table keyed by first character and searches it from left to right. Both build
 * paths fill m_words in matching order and must end with Index, whose numbers are positions in
 * that vector. Search rejects words by mask and leaves the rest to MatchAt. MatchAt writes mutable
 * scratch, so one matcher must not run two searches at once, although Search is const.
 */
#include "orvanta/app/text/FillerWordMatcher.h"

uint64_t CharMask(std::u16string_view text) {
  uint64_t mask = 0;
  // Several characters share a bit, so a missing bit proves a character absent while a set bit
  // proves nothing.
  for (char16_t ch : text) mask |= uint64_t{1} << ((static_cast<uint32_t>(ch) * 0x9E37u >> 7) & 63);
  return mask;
}

bool CFillerWordMatcher::Build(const std::vector<std::u16string>& words) {
  m_words.clear();
  for (const std::u16string& word : words)
    if (!word.empty()) m_words.push_back(Word{word, CharMask(word)});
  Index();
  return !m_words.empty();
}

bool CFillerWordMatcher::BuildMerged(const CFillerWordMatcher& older,
                                     const std::vector<std::u16string>& newer) {
  m_words.clear();
  m_words.reserve(older.m_words.size() + newer.size());
  auto old = older.m_words.begin();
  for (const std::u16string& word : newer) {
    if (word.empty()) continue;
    // Stored b, d with new a, c become a, b, c, d. This reads older.m_words and not its scratch,
    // so older may be searched meanwhile.
    for (; old != older.m_words.end() && old->text < word; ++old) m_words.push_back(*old);
    m_words.push_back(Word{word, CharMask(word)});
  }
  m_words.insert(m_words.end(), old, older.m_words.end());
  Index();
  return !m_words.empty();
}

void CFillerWordMatcher::Index() {
  m_byFirstChar.clear();
  for (uint32_t i = 0; i < m_words.size(); ++i) m_byFirstChar[m_words[i].text[0]].push_back(i);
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
  // For word xy in x-y-y1 the digit at 5 ends the fillers, so y may stand up to position 5. Its
  // last place there is 4, and the match ends at 5.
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
  // Steps run backwards because each reads the finished row of the step after it.
  for (size_t i = k - 1; i >= 1; --i) {
    int32_t last = -1;
    for (int32_t j = s; j < n; ++j) {
      bool ok = text[static_cast<size_t>(j)] == w.text[i];
      // The row holds the last good place at or before the limit, which may lie before j, hence
      // the comparison with j + 1.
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
