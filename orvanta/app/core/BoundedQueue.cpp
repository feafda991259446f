/*
 * Writes one log line per burst of drops and checks the queue's iterators at compile time. With a
 * ceiling of 10, m_inBurst silences further drops until Seen finds 5 items or fewer.
 */
#include "orvanta/app/core/BoundedQueue.h"

#include <iterator>
#include <ranges>

#include "orvanta/app/core/LogFile.h"

void CDropLog::Dropped() {
  if (m_inBurst) return;
  m_inBurst = true;
  WriteLog("[%s] 队列已满(%zu)，丢弃最次要的等待项\n", m_name, m_ceiling);
}

// The queue is a standard random-access range, mutable and const alike.
static_assert(std::ranges::random_access_range<CBoundedQueue<int>>);
static_assert(std::ranges::random_access_range<const CBoundedQueue<int>>);
static_assert(std::sortable<CBoundedQueue<int>::iterator>);
static_assert(std::convertible_to<CBoundedQueue<int>::iterator, CBoundedQueue<int>::const_iterator>);
