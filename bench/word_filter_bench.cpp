// The sensitive-word filter on a 128-byte chat line (64 CJK characters) against 5,000 words in
// each level.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>

#include "orvanta/app/text/SensitiveWordFilter.h"
#include "platform/win/wstr.h"

namespace {

constexpr int kWordsPerLevel = 5000;
constexpr int kLineChars = 64;  // 128 bytes in the ANSI code page

// Characters drawn from the common CJK block; the same pool feeds words and lines, so lines share
// many characters with the words, as real chat does.
char16_t RandomChar(std::mt19937& rng) {
  return static_cast<char16_t>(0x4E00 + rng() % 3000);
}

std::u16string RandomWord(std::mt19937& rng) {
  std::u16string word;
  for (int n = 2 + static_cast<int>(rng() % 3); n > 0; --n) word += RandomChar(rng);
  return word;
}

std::string MakeWordFile() {
  const std::string path = "/tmp/orvanta_bench_words_" + std::to_string(getpid()) + ".txt";
  const char16_t* sections[] = {u"//特级敏感词", u"//一级敏感词", u"//二级敏感词", u"//三级敏感词",
                                u"//四级敏感词", u"//运营敏感词", u"//竞品敏感词"};
  std::mt19937 rng(7);
  std::u16string text;
  for (const char16_t* section : sections) {
    text += section;
    text += u"\r\n";
    for (int i = 0; i < kWordsPerLevel; ++i) text += RandomWord(rng) + u"\r\n";
  }
  std::ofstream(path, std::ios::binary) << platform::Utf16ToUtf8(text);
  return path;
}

// The filter reads its word file when made, so the file goes right after.
struct LoadedFilter {
  std::string file = MakeWordFile();
  CSensitiveWordFilter filter{file, false};
  LoadedFilter() { unlink(file.c_str()); }
};

CSensitiveWordFilter& Filter() {
  static LoadedFilter loaded;
  return loaded.filter;
}

// A line without any listed word (every word of every level is looked for in vain).
void BM_FilterCleanLine(benchmark::State& state) {
  CSensitiveWordFilter& filter = Filter();
  std::mt19937 rng(11);
  std::u16string line;
  while (line.size() < kLineChars) line += static_cast<char16_t>(0x7000 + rng() % 2000);  // outside the pool
  for (auto _ : state) {
    CString text(line);
    filter.FilterText(text);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}

// A line of characters from the words' own pool: many words start here and fail late.
void BM_FilterChatLine(benchmark::State& state) {
  CSensitiveWordFilter& filter = Filter();
  std::mt19937 rng(13);
  std::u16string line;
  while (line.size() < kLineChars) line += RandomChar(rng);
  for (auto _ : state) {
    CString text(line);
    filter.FilterText(text);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_FilterCleanLine);
BENCHMARK(BM_FilterChatLine);
BENCHMARK_MAIN();
