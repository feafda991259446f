// Posted messages in arrival order, in one circular buffer that only grows: once it has reached a
// queue's usual depth, adding at the back and taking from the front allocate nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/win/window.h"

namespace platform::win {

class MessageRing {
 public:
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }

  MSG& operator[](size_t i) { return slots_[(head_ + i) & mask_]; }
  const MSG& front() const { return slots_[head_]; }

  void PushBack(const MSG& m) {
    if (size_ == capacity_) Grow();
    slots_[(head_ + size_) & mask_] = m;
    ++size_;
  }
  void PushFront(const MSG& m) {
    if (size_ == capacity_) Grow();
    head_ = (head_ + mask_) & mask_;
    slots_[head_] = m;
    ++size_;
  }
  void PopFront() {
    head_ = (head_ + 1) & mask_;
    --size_;
  }
  void Append(const std::vector<MSG>& more);
  // Lets an empty ring that a burst made large give its memory back.
  void TrimIfEmpty() {
    if (size_ == 0 && capacity_ > kKeptCapacity) *this = MessageRing();
  }
  // Removes the message at `i`, keeping the order of the others.
  void Erase(size_t i);

  // Removes every message `drop` matches, keeping the order of the others.
  template <typename Pred>
  void EraseIf(Pred drop) {
    size_t kept = 0;
    for (size_t i = 0; i < size_; ++i) {
      MSG& m = (*this)[i];
      if (drop(m)) continue;
      if (kept != i) (*this)[kept] = m;
      ++kept;
    }
    size_ = kept;
  }

 private:
  static constexpr size_t kKeptCapacity = 4096;
  void Grow();

  std::unique_ptr<MSG[]> slots_;
  size_t capacity_ = 0;  // a power of two
  size_t mask_ = 0;
  size_t head_ = 0;
  size_t size_ = 0;
};

}  // namespace platform::win
