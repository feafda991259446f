// The highest level of the sensitive-word filter: each word also matches with "filler" characters
// between its characters. A filler is any character but the digits and the letters a, e and f, and
// runs of fillers are taken greedily. The search finds the leftmost match and, at one position,
// the first word in the given order, as a backtracking engine would; words are literal text.
// Instead of backtracking it decides per word and position which characters can still complete
// the word, so a search costs at most words x word length x text length steps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CFillerWordMatcher {
 public:
  // Words in matching order; empty words are left out. False when no word remains.
  bool Build(const std::vector<std::u16string>& words);
  // The words of `older` and `newer` together in code-unit order (both in that order, none in both),
  // without sorting the whole list again. False when no word results.
  bool BuildMerged(const CFillerWordMatcher& older, const std::vector<std::u16string>& newer);
  size_t size() const { return m_words.size(); }
  bool empty() const { return m_words.empty(); }

  // The leftmost match in `text`: [*start, *end). False when nothing matches.
  bool Search(std::u16string_view text, size_t* start, size_t* end) const;

  static bool IsFiller(char16_t ch) {
    return !((ch >= u'0' && ch <= u'9') || ch == u'a' || ch == u'e' || ch == u'f');
  }

 private:
  struct Word {
    std::u16string text;
    uint64_t mask;  // a bit per character class, to skip words whose characters the text lacks
  };
  // Whether word `w` matches at `start`; its end when it does.
  bool MatchAt(const Word& w, std::u16string_view text, size_t start, size_t* end) const;
  void Index();

  std::vector<Word> m_words;
  std::unordered_map<char16_t, std::vector<uint32_t>> m_byFirstChar;  // word indexes, in order
  // Scratch of MatchAt: the end of each reachable span and the last completing position per step.
  mutable std::vector<int32_t> m_reach;
  mutable std::vector<int32_t> m_lastOk;
};

// The character-class mask CFillerWordMatcher and the plain levels use for their quick rejects.
uint64_t CharMask(std::u16string_view text);
