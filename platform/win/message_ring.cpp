/*
 * Holds the ring's slower paths, which address messages by position, not by slot.
 */
#include "platform/win/message_ring.h"

namespace platform::win {

void MessageRing::Grow() {
  const size_t capacity = capacity_ ? capacity_ * 2 : 64;
  auto slots = std::make_unique_for_overwrite<MSG[]>(capacity);
  // Copying by position unwraps the ring, so the oldest message lands in slot 0.
  for (size_t i = 0; i < size_; ++i) slots[i] = (*this)[i];
  slots_ = std::move(slots);
  capacity_ = capacity;
  mask_ = capacity - 1;
  head_ = 0;
}

void MessageRing::Append(const std::vector<MSG>& more) {
  for (const MSG& m : more) PushBack(m);
}

void MessageRing::Erase(size_t i) {
  for (; i + 1 < size_; ++i) (*this)[i] = (*this)[i + 1];
  --size_;
}

}  // namespace platform::win
