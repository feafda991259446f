// How many items a room queue keeps, and the log of what it drops. A flooded room would otherwise
// grow without end and show notices long past: the queue drops its oldest waiting items instead, and
// the log gets one line for each burst of drops rather than one per item.
#pragma once

#include <cstddef>

class CQueueCeiling {
 public:
  // `name` (a literal) tags the log line.
  CQueueCeiling(const char* name, size_t ceiling) : m_name(name), m_ceiling(ceiling ? ceiling : 1) {}

  // Called before one more item joins a queue of `size` items: how many of its oldest waiting items
  // must go first (0 below the ceiling). The first drop of a burst writes the log line; the burst
  // ends once the queue is found drained to half its ceiling.
  size_t MakeRoom(size_t size);

 private:
  const char* m_name;
  size_t m_ceiling;
  bool m_inBurst = false;
};
