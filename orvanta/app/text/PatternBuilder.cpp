/*
 * Merges newly handed words into an immutable pattern, on a worker thread or on the caller's. Add
 * queues words under m_mu and numbers the request; BuildWaiting takes the whole queue, builds with
 * the lock released, then publishes the pattern and the request it answers. Waiters compare
 * m_built with their own number. m_work wakes the worker, and m_done wakes those waiting for a
 * build.
 */
#include "orvanta/app/text/PatternBuilder.h"

#include <algorithm>
#include <iterator>
#include <system_error>

#include "orvanta/app/core/LogFile.h"

CPatternBuilder::~CPatternBuilder() {
  {
    // Setting the flag under the lock keeps the worker from missing it between testing its
    // condition and going to sleep.
    std::lock_guard<std::mutex> lock(m_mu);
    m_stop = true;
  }
  m_work.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

uint64_t CPatternBuilder::Add(std::vector<std::u16string> words, bool inBackground) {
  std::unique_lock<std::mutex> lock(m_mu);
  m_handed += words.size();
  if (m_incoming.empty())
    m_incoming = std::move(words);
  else
    m_incoming.insert(m_incoming.end(), std::make_move_iterator(words.begin()),
                      std::make_move_iterator(words.end()));
  const uint64_t request = ++m_requested;
  if (inBackground && !m_thread.joinable() && !m_threadFailed) {
    try {
      // The new thread blocks on m_mu until Add waits or returns, so it sees the request already
      // queued.
      m_thread = std::thread(&CPatternBuilder::Run, this);
      ++m_threads;
    } catch (const std::system_error& error) {
      m_threadFailed = true;
      WriteLog("[CPatternBuilder] 无法启动屏蔽词线程(%s)，在界面线程上生成\n", error.what());
    }
  }
  if (m_thread.joinable()) {
    m_work.notify_one();
    if (!inBackground) m_done.wait(lock, [&] { return m_built >= request; });
  } else {
    while (m_built < request) BuildWaiting(lock);
  }
  return request;
}

uint64_t CPatternBuilder::Requested() const {
  std::lock_guard<std::mutex> lock(m_mu);
  return m_requested;
}

void CPatternBuilder::WaitFor(uint64_t request) {
  std::unique_lock<std::mutex> lock(m_mu);
  if (m_thread.joinable())
    m_done.wait(lock, [&] { return m_built >= request; });
  else
    while (m_built < request) BuildWaiting(lock);
}

CPatternBuilder::Pattern CPatternBuilder::TakeNewer(uint64_t have, uint64_t* built) {
  std::lock_guard<std::mutex> lock(m_mu);
  *built = m_built;
  return m_built > have ? m_pattern : nullptr;
}

void CPatternBuilder::Retire(Pattern pattern) {
  std::unique_lock<std::mutex> lock(m_mu);
  if (!m_thread.joinable()) {
    // The lock is dropped first so that freeing a large pattern holds up no other caller.
    lock.unlock();
    pattern.reset();
    return;
  }
  m_retired.push_back(std::move(pattern));
  m_work.notify_one();
}

size_t CPatternBuilder::WordsHanded() const {
  std::lock_guard<std::mutex> lock(m_mu);
  return m_handed;
}

size_t CPatternBuilder::ThreadsStarted() const {
  std::lock_guard<std::mutex> lock(m_mu);
  return m_threads;
}

void CPatternBuilder::Run() {
  std::unique_lock<std::mutex> lock(m_mu);
  for (;;) {
    m_work.wait(lock, [&] { return m_stop || m_built < m_requested || !m_retired.empty(); });
    if (!m_retired.empty()) {
      std::vector<Pattern> retired = std::move(m_retired);
      m_retired.clear();
      lock.unlock();
      retired.clear();
      lock.lock();
    }
    // Stopping comes before building, so requests still queued at exit are dropped.
    if (m_stop) return;
    if (m_built < m_requested) BuildWaiting(lock);
  }
}

void CPatternBuilder::BuildWaiting(std::unique_lock<std::mutex>& lock) {
  // Someone else is building; after the wake-up the caller's loop tests m_built again.
  if (m_building) {
    m_done.wait(lock);
    return;
  }
  m_building = true;
  std::vector<std::u16string> words = std::move(m_incoming);
  m_incoming.clear();
  // Taken under the same lock as the words: if request 2 arrives while 1 is built, m_built becomes
  // 1 and another build follows.
  const uint64_t request = m_requested;
  const Pattern older = m_pattern;
  lock.unlock();
  // BuildMerged needs code-unit order, while Add accepts words in any order.
  std::sort(words.begin(), words.end());
  auto pattern = std::make_shared<CFillerWordMatcher>();
  pattern->BuildMerged(*older, words);
  lock.lock();
  m_pattern = std::move(pattern);
  m_built = request;
  m_building = false;
  m_done.notify_all();
}
