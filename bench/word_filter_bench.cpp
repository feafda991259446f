// The sensitive-word filter on a 128-byte chat line (64 CJK characters) against 5,000 words in
// each level; and the UI thread's time for a one-word host list of the highest level after the host
// sent 0 or 220,000 words (the anchor is the empty filter: the two should cost the same).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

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

std::vector<uint8_t> HostWords(const std::string& json) {
  std::vector<uint8_t> record(10 + json.size() + 1, 0);
  record[0] = 19;
  record[2] = 1;  // the highest level
  std::copy(json.begin(), json.end(), record.begin() + 10);
  return record;
}

// One host list of one new word of the highest level, on a filter that holds state.range(0) words
// the host sent before; the pattern is built on the filter's own thread meanwhile.
void BM_HostListOfOneWord(benchmark::State& state) {
  const std::string file = "/tmp/orvanta_bench_none_" + std::to_string(getpid()) + ".txt";
  CSensitiveWordFilter filter(file, false);
  std::string json = "[";
  for (int64_t i = 0; i < state.range(0); ++i) json += (i ? ",\"w" : "\"w") + std::to_string(i) + "\"";
  const std::vector<uint8_t> huge = HostWords(json + "]");
  filter.AddHostWords(huge.data(), static_cast<uint32_t>(huge.size()));
  filter.WaitForPattern();
  int64_t n = 0;
  for (auto _ : state) {
    const std::vector<uint8_t> one = HostWords("[\"v" + std::to_string(n++) + "\"]");
    filter.AddHostWords(one.data(), static_cast<uint32_t>(one.size()));
  }
  state.counters["builders"] = static_cast<double>(filter.Builder().ThreadsStarted());
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_FilterCleanLine);
BENCHMARK(BM_FilterChatLine);
BENCHMARK(BM_HostListOfOneWord)->Arg(0)->Arg(220000)->Iterations(500);
BENCHMARK_MAIN();
