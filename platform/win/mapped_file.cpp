/*
 * Maps a whole regular file for reading and owns that mapping until Close, which the destructor, a
 * move into the object and a new Open all run first. Pointers from data() are valid only until
 * then. GiveBack drops pages but leaves the address range mapped.
 */
#include "platform/win/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace platform {

MappedFile::~MappedFile() {
  Close();
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    Close();
    data_ = other.data_;
    size_ = other.size_;
    map_ = other.map_;
    // Emptying the source leaves one owner, so the mapping is not unmapped twice.
    other.data_ = nullptr;
    other.size_ = 0;
    other.map_ = nullptr;
  }
  return *this;
}

bool MappedFile::Open(const std::string& nativePath) {
  Close();
  const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  size_ = static_cast<size_t>(st.st_size);
  if (size_ > 0) {
    void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) {
      ::close(fd);
      size_ = 0;
      return false;
    }
    map_ = p;
    data_ = static_cast<const uint8_t*>(p);
  } else {
    // mmap refuses a length of zero, so an empty file gets a non-null pointer to a static byte.
    // map_ stays null, which makes Contains false and Close skip munmap.
    static const uint8_t kEmpty = 0;
    data_ = &kEmpty;
  }
  ::close(fd);  // the mapping keeps the file
  return true;
}

bool MappedFile::Contains(const void* bytes) const {
  const auto* p = static_cast<const uint8_t*>(bytes);
  return map_ && p >= data_ && p < data_ + size_;
}

void MappedFile::GiveBack(const void* bytes, size_t length) const {
  if (!Contains(bytes) || length == 0) return;
  // A read fault maps more than its page: the fault-around window (64 KiB) and the whole of a large
  // page-cache folio, which can reach a huge page's span (2 MiB), aligned in the address space.
  constexpr uintptr_t kWindow = 2 * 1024 * 1024;
  const uintptr_t pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t window = kWindow > pageSize ? kWindow : pageSize;
  const uintptr_t mapBegin = reinterpret_cast<uintptr_t>(data_);
  const uintptr_t mapEnd = (mapBegin + size_ + pageSize - 1) & ~(pageSize - 1);
  const uintptr_t first = reinterpret_cast<uintptr_t>(bytes);
  // Clamps the length to the end of the file's bytes by subtracting, so a huge length cannot
  // overflow the sum.
  const uintptr_t last = first + std::min(length, static_cast<size_t>(mapBegin + size_ - first));
  // With a mapping from 0x100000 to 0x600000 and 16 bytes at 0x150000, the window is 0 to
  // 0x200000, and clipping leaves 0x100000 to 0x200000. Without the clipping, madvise would reach
  // neighbouring mappings.
  const uintptr_t begin = std::max(first & ~(window - 1), mapBegin);
  const uintptr_t end = std::min((last + window - 1) & ~(window - 1), mapEnd);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

void MappedFile::Close() {
  if (map_) ::munmap(map_, size_);
  map_ = nullptr;
  data_ = nullptr;
  size_ = 0;
}

}  // namespace platform
