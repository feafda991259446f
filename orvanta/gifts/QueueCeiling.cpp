/*
 * Works out the number of items to drop from the queue's size, remembering between calls only
 * whether a burst is running.
 */
#include "orvanta/gifts/QueueCeiling.h"

#include "orvanta/app/core/LogFile.h"

size_t CQueueCeiling::MakeRoom(size_t size) {
  if (size <= m_ceiling / 2) m_inBurst = false;
  if (size < m_ceiling) return 0;
  // The extra 1 makes the place for the joining item: at ceiling 100, size 100 gives 1 and size
  // 103 gives 4.
  const size_t excess = size - m_ceiling + 1;
  if (!m_inBurst) {
    m_inBurst = true;
    WriteLog("[%s] 队列已满(%zu)，丢弃最早的等待项\n", m_name, m_ceiling);
  }
  return excess;
}
