// A limit on bytes held at once, shared by everything that holds them (the endpoint's unfinished
// frames and the records it has handed on but not yet answered).
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace platform::win {

class ByteBudget : public std::enable_shared_from_this<ByteBudget> {
 public:
  explicit ByteBudget(size_t limit) : limit_(limit) {}

  // Takes `n` bytes unless that would pass the limit.
  bool TryTake(size_t n) {
    size_t held = held_.load(std::memory_order_relaxed);
    do {
      if (n > limit_ - held) return false;
    } while (!held_.compare_exchange_weak(held, held + n, std::memory_order_relaxed));
    return true;
  }
  void Give(size_t n) { held_.fetch_sub(n, std::memory_order_relaxed); }

  size_t held() const { return held_.load(std::memory_order_relaxed); }
  size_t limit() const { return limit_; }

  // Bytes taken for as long as a hold lives; it keeps the budget alive too.
  class Hold {
   public:
    Hold(std::shared_ptr<ByteBudget> budget, size_t n) : budget_(std::move(budget)), n_(n) {}
    ~Hold() { budget_->Give(n_); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    std::shared_ptr<ByteBudget> budget_;
    size_t n_;
  };
  // Null when the limit refuses the bytes.
  std::shared_ptr<Hold> TryHold(size_t n) {
    if (!TryTake(n)) return nullptr;
    return std::make_shared<Hold>(shared_from_this(), n);
  }

 private:
  std::atomic<size_t> held_{0};
  const size_t limit_;
};

}  // namespace platform::win
