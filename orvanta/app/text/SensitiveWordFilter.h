// The sensitive-word filter of the public chat. Words come in seven levels from
// "data\FilterString.txt" beside the program (replaced from the web service when its MD5
// differs) and from the host's word lists; they are only ever added.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/Singleton.h"
#include "orvanta/app/text/FillerWordMatcher.h"
#include "orvanta/app/text/PatternBuilder.h"
#include "orvanta/app/web/HttpObserver.h"
#include "platform/mfc/cstring.h"

// The words of one level in code-unit order, indexed by first character so that a text only
// meets the words that could occur in it.
class CWordLevel {
 public:
  using WordSet = std::set<std::u16string>;
  // False when the word was there already.
  bool Add(const std::u16string& word);
  const WordSet& words() const { return m_words; }
  // The words, in order, whose first character is in `text` or in `extra`.
  void Candidates(std::u16string_view text, std::u16string_view extra,
                  std::vector<const std::u16string*>* out) const;

 private:
  void Reindex() const;

  WordSet m_words;
  mutable bool m_dirty = false;
  mutable std::vector<const std::u16string*> m_ordered;
  mutable std::unordered_map<char16_t, std::vector<uint32_t>> m_byFirstChar;
};

// The program's filter is made by the application object at start-up; its web check starts once the
// main frame can receive the answer.
class CSensitiveWordFilter : public Singleton<CSensitiveWordFilter> {
 public:
  static constexpr int kLevels = 7;
  using WordSet = CWordLevel::WordSet;

  // The program's filter on "data\FilterString.txt" beside the program, without the web check.
  CSensitiveWordFilter();
  // A filter on another word file (ANSI path); the web check runs only when asked for.
  CSensitiveWordFilter(std::string wordFile, bool checkUpdate);
  CSensitiveWordFilter(const CSensitiveWordFilter&) = delete;
  CSensitiveWordFilter& operator=(const CSensitiveWordFilter&) = delete;

  // Masks the text in place.
  void FilterText(CString& text) const;
  // A host record of kind 19 from its kind on: level at offset 2, a JSON array of words from 10.
  // The host's words together are held to the web list's cap (FilterStringMaxBytes): a larger
  // record is refused, and words past the cap are left out, each time with a log line.
  void AddHostWords(const uint8_t* record, uint32_t size);

  void LoadWordFile();
  // False when the word was there already or cannot be added.
  bool AddWord(int level, const std::u16string& word);
  void CheckUpdate();
  void OnCheckReply(const std::string& reply);
  // The download of the list in `downloaded` (beside the list) replaces the list only when its MD5
  // is the one the web service named.
  void OnDownloaded(bool ok, const std::string& downloaded, const std::string& expectedMd5);

  const WordSet& Words(int level) const { return m_levels[level - 1].words(); }
  // Waits for a pattern being built for the host's words and takes it in (the chat does the same
  // before it masks a line, so a line is always masked with the newest words).
  void WaitForPattern() const;
  bool IsPatternUsable() const { return m_bPatternUsable; }
  const CPatternBuilder& Builder() const { return m_builder; }
  uint64_t HostWordBytes() const { return m_qwHostWordBytes; }
  const std::string& WordFile() const { return m_strWordFile; }

 private:
  // Hands the highest level's new words to the builder: the word file's are built at once, the
  // host's (which may be many) on the builder's thread while the UI goes on.
  void RebuildPattern(std::vector<std::u16string> newWords, bool inBackground = false);
  // Takes in the newest pattern built.
  void AdoptPattern() const;

  std::string m_strWordFile;
  CWordLevel m_levels[kLevels];
  mutable std::shared_ptr<const CFillerWordMatcher> m_pattern;
  mutable uint64_t m_qwPatternRequest = 0;  // the builder's request m_pattern answers
  mutable bool m_bPatternUsable = false;
  mutable CPatternBuilder m_builder;
  uint64_t m_qwHostWordBytes = 0;  // the host's words kept, as the host sent them
  CHttpObserver m_http;
};

// The filter, or null before start-up and after exit.
CSensitiveWordFilter* GetSensitiveWordFilter();
// Masks sensitive words of a chat text in place with "**" (unchanged while there is no filter).
void FilterSensitiveWords(CString& text);
// MD5 of a file's bytes as 32 lower-case hexadecimal digits; empty when it cannot be read.
std::string GetFileMd5(const std::string& ansiPath);
// Two hexadecimal digests are the same, whatever the case of their letters; an empty one matches nothing.
bool SameDigest(const std::string& a, const std::string& b);
