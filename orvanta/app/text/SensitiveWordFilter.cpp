/*
 * Masks chat texts with words from a local file and from host records, and keeps that file up to
 * date from the web. Level 1 words go through the pattern builder and are matched with fillers
 * between their characters; the other levels that FilterText applies are replaced literally from
 * an index by first character. AddWord is the common way in, and its result tells which words are
 * new, since the builder must not get a word twice. An update runs from CheckUpdate through
 * OnCheckReply and OnDownloaded back to LoadWordFile. The adopted pattern and the indexes change
 * without a lock even in const methods, so calls on one filter must not overlap.
 */
#include "orvanta/app/text/SensitiveWordFilter.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/web/Md5.h"
#include "platform/win/win32.h"

namespace {

// The position gives the level: entry 0 opens level 1. A line must equal an entry exactly to
// switch level.
constexpr const char16_t* kSectionLines[CSensitiveWordFilter::kLevels] = {
    u"//特级敏感词", u"//一级敏感词", u"//二级敏感词", u"//三级敏感词",
    u"//四级敏感词", u"//运营敏感词", u"//竞品敏感词"};
constexpr char16_t kMask[] = u"**";

// Replaces every occurrence, left to right, without looking into what was put in.
bool ReplaceAll(std::u16string& text, const std::u16string& word, const std::u16string& replacement) {
  // An empty word would be found at the same place again and again, and the loop below would not
  // end.
  if (word.empty()) return false;
  size_t at = text.find(word);
  if (at == std::u16string::npos) return false;
  std::u16string out;
  size_t from = 0;
  for (; at != std::u16string::npos; at = text.find(word, from)) {
    out.append(text, from, at - from);
    out += replacement;
    // The search goes on behind the match in the old text, so aaa with the word aa becomes **a.
    from = at + word.size();
  }
  out.append(text, from, std::u16string::npos);
  text = std::move(out);
  return true;
}

}  // namespace

bool CWordLevel::Add(const std::u16string& word) {
  // Adding a word moves no other set node, so the pointers in m_ordered stay valid; the index
  // merely lacks the new word until Reindex.
  if (!m_words.insert(word).second) return false;
  m_dirty = true;
  return true;
}

void CWordLevel::Reindex() const {
  m_ordered.clear();
  m_byFirstChar.clear();
  for (const std::u16string& word : m_words) {
    // The set is walked in order, so these numbers follow code-unit order. Words must not be
    // empty, which AddWord ensures.
    m_byFirstChar[word[0]].push_back(static_cast<uint32_t>(m_ordered.size()));
    m_ordered.push_back(&word);
  }
  m_dirty = false;
}

void CWordLevel::Candidates(std::u16string_view text, std::u16string_view extra,
                            std::vector<const std::u16string*>* out) const {
  out->clear();
  if (m_words.empty()) return;
  if (m_dirty) Reindex();
  std::u16string chars(text);
  chars += extra;
  std::sort(chars.begin(), chars.end());
  // With each character kept once, no word can be listed twice.
  chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
  std::vector<uint32_t> indexes;
  for (char16_t ch : chars) {
    const auto it = m_byFirstChar.find(ch);
    if (it != m_byFirstChar.end()) indexes.insert(indexes.end(), it->second.begin(), it->second.end());
  }
  // Restores word order across the first characters. Order matters to the caller: with ab and abc
  // both listed, the text abc becomes **c, because ab is replaced first.
  std::sort(indexes.begin(), indexes.end());
  for (uint32_t index : indexes) out->push_back(m_ordered[index]);
}

CSensitiveWordFilter::CSensitiveWordFilter()
    : CSensitiveWordFilter(WideToAnsi(GetExeDir() + u"data\\FilterString.txt"), false) {}

CSensitiveWordFilter::CSensitiveWordFilter(std::string wordFile, bool checkUpdate)
    : m_strWordFile(std::move(wordFile)) {
  LoadWordFile();
  if (checkUpdate) CheckUpdate();
}

void CSensitiveWordFilter::LoadWordFile() {
  if (PathFileExistsA(m_strWordFile.c_str())) {
    std::ifstream in(platform::NativePathAnsi(m_strWordFile), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::u16string text = Utf8ToWide(bytes.str()).str();
    // Words before the first section line have level 0, which AddWord refuses.
    int level = 0;
    std::vector<std::u16string> newWords;
    // A line ends at CR and the next starts two characters on; text after the last CR is not read.
    for (size_t pos = 0, cr; (cr = text.find(u'\r', pos)) != std::u16string::npos; pos = cr + 2) {
      const std::u16string line = text.substr(pos, cr - pos);
      bool section = false;
      // Section lines also begin with two slashes, so they must be recognised before such lines
      // are skipped as remarks.
      for (int i = 0; i < kLevels && !section; ++i)
        if (line == kSectionLines[i]) level = i + 1, section = true;
      if (section || line.empty() || line.starts_with(u"//")) continue;
      // Words already known are left out here because BuildMerged expects no word in both lists.
      // That also makes loading the file again harmless to the pattern.
      if (AddWord(level, line) && level == 1) newWords.push_back(line);
    }
    RebuildPattern(std::move(newWords));
    return;
  }
  // Without a file the request still runs with no words, so at construction an empty pattern is
  // adopted and marked unusable.
  RebuildPattern({});
}

bool CSensitiveWordFilter::AddWord(int level, const std::u16string& word) {
  // Host records bring their level unchecked, so this range test guards the array index below.
  if (level < 1 || level > kLevels || word.empty()) return false;
  return m_levels[level - 1].Add(word);
}

void CSensitiveWordFilter::RebuildPattern(std::vector<std::u16string> newWords, bool inBackground) {
  m_builder.Add(std::move(newWords), inBackground);
  // After a build at once this takes in the new pattern. After a background request it takes
  // whatever is ready, and WaitForPattern fetches the rest later.
  AdoptPattern();
}

void CSensitiveWordFilter::AdoptPattern() const {
  uint64_t built = 0;
  std::shared_ptr<const CFillerWordMatcher> pattern = m_builder.TakeNewer(m_qwPatternRequest, &built);
  if (!pattern) return;
  m_qwPatternRequest = built;
  // The old pattern goes to the builder to be freed, and m_pattern already holds the new one by
  // then.
  m_builder.Retire(std::exchange(m_pattern, std::move(pattern)));
  m_bPatternUsable = !m_pattern->empty();
  if (!m_bPatternUsable) WriteLog("无法解析特级敏感词正则表达式\n");
}

void CSensitiveWordFilter::WaitForPattern() const {
  // A line sent while words wait for their pattern is masked with them, as a rebuild done at once
  // would: the wait is at most the build in progress and one with what came meanwhile.
  m_builder.WaitFor(m_builder.Requested());
  AdoptPattern();
}

void CSensitiveWordFilter::FilterText(CString& text) const {
  if (text.IsEmpty()) return;
  WaitForPattern();
  std::u16string out;
  if (m_bPatternUsable && m_pattern) {
    std::u16string_view rest = text.str();
    size_t start = 0, end = 0;
    // With the word xy, the text ax-yb matches from 1 to 4, giving a** and leaving b to search. A
    // match has at least one character, so the loop advances, and the inserted mask is not
    // searched again by this pattern.
    while (!rest.empty()) {
      if (!m_pattern->Search(rest, &start, &end)) {
        out += rest;
        break;
      }
      out += rest.substr(0, start);
      out += kMask;
      rest.remove_prefix(end);
    }
  } else {
    out = text.str();
  }
  // Replacements only ever bring in their own characters, so the words that can occur in the text
  // are those starting with one of its characters or of a replacement.
  std::vector<const std::u16string*> words;
  for (int level = 2; level <= 5; ++level) {
    // Candidates are collected afresh for each level because the level before may have changed the
    // text.
    m_levels[level - 1].Candidates(out, kMask, &words);
    for (const std::u16string* word : words) ReplaceAll(out, *word, kMask);
  }
  // This level can insert either of two replacements, so the extra characters cover both.
  m_levels[6].Candidates(out, u"*Pemba", &words);
  for (const std::u16string* word : words) {
    std::u16string target = *word;
    std::u16string replacement = kMask;
    const char16_t last = word->back();
    // A final digit is an instruction and not part of the word to find: foo1 replaces foo with the
    // literal below, while foo2 and plain foo give the mask. A word that is a single digit leaves
    // an empty target, which ReplaceAll ignores.
    if (last >= u'0' && last <= u'9') {
      target.pop_back();
      if (last == u'1') replacement = u"Pemba";
    }
    ReplaceAll(out, target, replacement);
  }
  text = CString(std::move(out));
}

void CSensitiveWordFilter::AddHostWords(const uint8_t* record, uint32_t size) {
  // This test must come first: size is unsigned, and size - 10 would wrap to a huge number for a
  // shorter record.
  if (!record || size < 10) {
    WriteLog("[CSensitiveWordFilter::AddHostWords] 屏蔽词记录长度%u不足，已丢弃\n", size);
    return;
  }
  uint32_t level = 0;
  // Copied bytewise because offset 2 need not be aligned for a 32-bit read.
  memcpy(&level, record + 2, sizeof level);
  const CSetupConfig* config = GetSetupConfig();
  const uint64_t limit = config ? config->dwFilterStringMaxBytes : kDefaultFilterStringMaxBytes;
  if (size - 10 > limit) {
    WriteLog("[CSensitiveWordFilter::AddHostWords] 屏蔽词记录%u字节，超过上限%llu，已丢弃\n", size - 10,
             static_cast<unsigned long long>(limit));
    return;
  }
  const char* json = reinterpret_cast<const char*>(record + 10);
  // The list may fill the record without a terminating zero, so the length stops at the record's
  // end.
  const size_t length = strnlen(json, size - 10);
  Json::Value root;
  std::vector<std::u16string> added;
  if (ParseJsonText(json, json + length, root, nullptr) && root.isArray()) {
    int skipped = 0, refused = 0;
    for (const Json::Value& element : root) {
      if (!element.isString() || element.asString().empty()) {
        ++skipped;
        continue;
      }
      const std::string word = element.asString();
      // Later words are still tried: with a limit of 100 and 98 bytes kept, a word of 5 bytes is
      // refused and a following one of 2 fits.
      if (m_qwHostWordBytes + word.size() > limit) {
        ++refused;
        continue;
      }
      std::u16string wide = AnsiToWide(word).str();
      if (AddWord(static_cast<int>(level), wide)) {
        // Bytes count when a word is stored, so duplicates and words of an invalid level use up
        // nothing. The size is that before conversion to UTF-16.
        m_qwHostWordBytes += word.size();
        if (level == 1) added.push_back(std::move(wide));
      }
    }
    if (skipped) WriteLog("[CSensitiveWordFilter::AddHostWords] 忽略了%d个不是文本或为空的屏蔽词\n", skipped);
    if (refused)
      WriteLog("[CSensitiveWordFilter::AddHostWords] 主程序屏蔽词已达上限%llu字节，忽略了%d个\n",
               static_cast<unsigned long long>(limit), refused);
  } else {
    WriteLog("[CSensitiveWordFilter::AddHostWords] 屏蔽词列表不是JSON数组，已忽略\n");
  }
  // Level 1 alone needs a new pattern; the other levels renew their index at the next lookup.
  if (!added.empty()) RebuildPattern(std::move(added), true);
}

void CSensitiveWordFilter::CheckUpdate() {
  const CSetupConfig* config = GetSetupConfig();
  if (!config) return;
  const std::string url = std::string(config->BaseUrl) + config->FilterStringUrl;
  m_http.RegGetHttpDataObserver(url.c_str(), [this](bool ok, const uint8_t* data, unsigned long size) {
    // The reply is copied into a string with its size, so it needs no terminating zero.
    if (ok && data) OnCheckReply(std::string(reinterpret_cast<const char*>(data), size));
    return true;
  });
}

void CSensitiveWordFilter::OnCheckReply(const std::string& reply) {
  Json::Value root;
  if (!ParseWebReply(reply, root) || !WebReplySucceeded(root)) return;
  const Json::Value& md5 = root["data"]["md5"];
  const Json::Value& url = root["data"]["url"];
  // A missing member reads as a JSON null and is turned away here too.
  if (!md5.isString() || !url.isString()) {
    WriteLog("[CSensitiveWordFilter::OnCheckReply] 屏蔽字文件的md5或url不是文本，已忽略\n");
    return;
  }
  const std::string expected = md5.asString();
  // A missing list or a different digest leads on to the download.
  if (PathFileExistsA(m_strWordFile.c_str()) && SameDigest(GetFileMd5(m_strWordFile), expected)) return;
  // The list is replaced only by a whole download of the named digest; until then the old one stays.
  const std::string temp = m_strWordFile + ".download";
  const CSetupConfig* config = GetSetupConfig();
  const uint32_t limit = config ? config->dwFilterStringMaxBytes : kDefaultFilterStringMaxBytes;
  // The path and digest are captured by value because the callback may run after this method has
  // returned.
  m_http.RegDownFileObserver(
      url.asCString(), temp.c_str(),
      [this, temp, expected](bool ok, int, int) {
        OnDownloaded(ok, temp, expected);
        return true;
      },
      limit);
}

void CSensitiveWordFilter::OnDownloaded(bool ok, const std::string& downloaded,
                                        const std::string& expectedMd5) {
  if (!ok) {
    WriteLog("下载屏蔽字文件失败\n");
    DeleteFileA(downloaded.c_str());
    return;
  }
  const std::string digest = GetFileMd5(downloaded);
  // An unreadable download has an empty digest and so ends here as a mismatch.
  if (!SameDigest(digest, expectedMd5)) {
    WriteLog(
        "[CSensitiveWordFilter::OnDownloaded] 下载的屏蔽字文件MD5(%s)与服务器给出的(%.64s)不符，保留原文件\n",
        digest.c_str(), expectedMd5.c_str());
    DeleteFileA(downloaded.c_str());
    return;
  }
  std::error_code error;
  // Renaming replaces the old list in one step, and the error code reports failure without an
  // exception.
  std::filesystem::rename(platform::NativePathAnsi(downloaded), platform::NativePathAnsi(m_strWordFile),
                          error);
  if (error) {
    WriteLog("[CSensitiveWordFilter::OnDownloaded] 无法替换屏蔽字文件：%s\n", error.message().c_str());
    DeleteFileA(downloaded.c_str());
    return;
  }
  // Loading adds to the levels, so words absent from the new file stay in force in this filter.
  LoadWordFile();
}

CSensitiveWordFilter* GetSensitiveWordFilter() {
  return CSensitiveWordFilter::GetInstance();
}

void FilterSensitiveWords(CString& text) {
  if (const CSensitiveWordFilter* filter = GetSensitiveWordFilter()) filter->FilterText(text);
}

bool SameDigest(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal reads b for as many characters as a has.
  return !a.empty() && a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return tolower(x) == tolower(y); });
}

std::string GetFileMd5(const std::string& ansiPath) {
  std::ifstream in(platform::NativePathAnsi(ansiPath), std::ios::binary);
  // An empty file still gets a digest, so the empty string stands for failure alone.
  if (!in) return {};
  CMd5 md5;
  // The last block is usually short: read then fails but gcount is above zero. A file of 70000
  // bytes gives blocks of 65536 and 4464.
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) md5.Update(chunk, static_cast<size_t>(in.gcount()));
  return md5.FinalHex();
}
