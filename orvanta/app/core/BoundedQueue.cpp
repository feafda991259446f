#include "orvanta/app/core/BoundedQueue.h"

#include "orvanta/app/core/LogFile.h"

void CDropLog::Dropped() {
  if (m_inBurst) return;
  m_inBurst = true;
  WriteLog("[%s] 队列已满(%zu)，丢弃最次要的等待项\n", m_name, m_ceiling);
}
