// Host records are packed little-endian byte layouts; these build and read them field by field,
// never past the record's end.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

class HostRecordWriter {
 public:
  explicit HostRecordWriter(uint16_t kind) { U16(kind); }

  HostRecordWriter& U8(uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  HostRecordWriter& U16(uint16_t v) { return Raw(&v, 2); }
  HostRecordWriter& U32(uint32_t v) { return Raw(&v, 4); }
  HostRecordWriter& U64(uint64_t v) { return Raw(&v, 8); }
  // A fixed text field: at most size - 1 bytes of the text, zero-filled.
  HostRecordWriter& Text(std::string_view text, size_t size) {
    const size_t n = std::min(text.size(), size - 1);
    Raw(text.data(), n);
    bytes_.insert(bytes_.end(), size - n, 0);
    return *this;
  }
  HostRecordWriter& Raw(const void* data, size_t n) {
    const size_t at = bytes_.size();
    bytes_.resize(at + n);
    if (n) memcpy(bytes_.data() + at, data, n);
    return *this;
  }

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  const uint8_t* data() const { return bytes_.data(); }
  int size() const { return static_cast<int>(bytes_.size()); }

 private:
  std::vector<uint8_t> bytes_;
};

class HostRecordReader {
 public:
  HostRecordReader(const uint8_t* data, uint32_t size) : data_(data), size_(data ? size : 0) {}

  uint32_t size() const { return size_; }
  bool Has(uint32_t offset, uint32_t length) const { return offset <= size_ && length <= size_ - offset; }
  uint8_t U8(uint32_t offset) const { return Has(offset, 1) ? data_[offset] : 0; }
  uint16_t U16(uint32_t offset) const { return static_cast<uint16_t>(Read(offset, 2)); }
  uint32_t U32(uint32_t offset) const { return static_cast<uint32_t>(Read(offset, 4)); }
  // A zero-terminated text starting at `offset` and ending at `limit` (exclusive) or the record's end,
  // whichever comes first.
  std::string Text(uint32_t offset, uint32_t limit = UINT32_MAX) const {
    if (offset >= size_) return {};
    const uint32_t end = std::min(limit, size_);
    const auto* begin = reinterpret_cast<const char*>(data_ + offset);
    const size_t maxLen = end > offset ? end - offset : 0;
    return std::string(begin, strnlen(begin, maxLen));
  }
  const uint8_t* At(uint32_t offset) const { return offset <= size_ ? data_ + offset : nullptr; }

 private:
  uint64_t Read(uint32_t offset, uint32_t n) const {
    uint64_t v = 0;
    if (Has(offset, n)) memcpy(&v, data_ + offset, n);
    return v;
  }
  const uint8_t* data_;
  uint32_t size_;
};
