// Builds the filter's highest-level pattern away from the UI thread. One thread of its own, started
// on the first build asked for in the background and joined when the builder goes, is handed only
// the words that are new; what arrives while it builds is merged into its next build, so a burst of
// host lists costs the UI thread the words it sends, never a copy of the whole list.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "orvanta/app/text/FillerWordMatcher.h"

class CPatternBuilder {
 public:
  using Pattern = std::shared_ptr<const CFillerWordMatcher>;

  CPatternBuilder() = default;
  // Stops the thread after the build it is in.
  ~CPatternBuilder();
  CPatternBuilder(const CPatternBuilder&) = delete;
  CPatternBuilder& operator=(const CPatternBuilder&) = delete;

  // Adds words no earlier call gave (any order) and asks for a pattern with them; the number of
  // that request. `inBackground` false builds before returning (also when no thread can start).
  uint64_t Add(std::vector<std::u16string> words, bool inBackground);
  // The newest request asked for.
  uint64_t Requested() const;
  // Waits until the pattern of request `request` (or a later one) is built.
  void WaitFor(uint64_t request);
  // The newest pattern built and its request, when newer than `have`; null otherwise.
  Pattern TakeNewer(uint64_t have, uint64_t* built);
  // A pattern the caller no longer uses: freed on the builder's thread when it has one (a large
  // list's takes milliseconds to free).
  void Retire(Pattern pattern);

  // What the builder was handed and how many threads it started, for tests that count its work.
  size_t WordsHanded() const;
  size_t ThreadsStarted() const;

 private:
  void Run();
  // Builds what is waiting: the last pattern and the words handed since. Called with `lock` held,
  // which it lets go of while it builds; one build at a time.
  void BuildWaiting(std::unique_lock<std::mutex>& lock);

  mutable std::mutex m_mu;
  std::condition_variable m_work;
  std::condition_variable m_done;
  std::vector<std::u16string> m_incoming;  // handed, not yet built
  std::vector<Pattern> m_retired;          // to free on the thread
  uint64_t m_requested = 0;
  uint64_t m_built = 0;
  bool m_building = false;
  Pattern m_pattern = std::make_shared<CFillerWordMatcher>();
  size_t m_handed = 0;
  size_t m_threads = 0;
  bool m_stop = false;
  bool m_threadFailed = false;
  std::thread m_thread;
};
