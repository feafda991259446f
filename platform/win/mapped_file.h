// A file mapped read-only into memory for as long as the object lives; pages are read from the
// file when first touched and can be dropped again by the kernel, so they cost no heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(MappedFile&& other) noexcept { *this = static_cast<MappedFile&&>(other); }
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // False (the object left empty) when the file cannot be opened or mapped.
  bool Open(const std::string& nativePath);

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool Contains(const void* bytes) const;

  // The pages [bytes, bytes + length) lie in leave the process; the file keeps what they hold, and
  // a later read faults them in again. The kernel maps a block of pages around each page read, not
  // only the page itself, so the blocks around the bytes go too, within this mapping only.
  void GiveBack(const void* bytes, size_t length) const;

 private:
  void Close();

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  void* map_ = nullptr;  // what munmap takes: null for an empty file
};

}  // namespace platform
