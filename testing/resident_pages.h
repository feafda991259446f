// How many of the pages [bytes, bytes + length) lie in are present in this process, whatever backs
// them (a file's pages in the page cache count only once mapped here).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace test_child {

inline int PagesPresent(const void* bytes, size_t length) {
  const int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = reinterpret_cast<uintptr_t>(bytes) / page;
  const uintptr_t last = (reinterpret_cast<uintptr_t>(bytes) + length + page - 1) / page;
  int present = 0;
  for (uintptr_t p = first; p < last; ++p) {
    uint64_t entry = 0;
    if (pread(fd, &entry, sizeof entry, static_cast<off_t>(p * sizeof entry)) != sizeof entry) {
      present = -1;
      break;
    }
    present += static_cast<int>(entry >> 63);
  }
  close(fd);
  return present;
}

}  // namespace test_child
