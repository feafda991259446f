// A random source for tests: gives the listed numbers in turn, each taken modulo the bound asked
// for, and is the program's source while it lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "orvanta/app/core/RandomSource.h"

namespace orvanta_test {

class ScriptedRandom : public IRandomSource {
 public:
  explicit ScriptedRandom(std::vector<uint32_t> numbers = {0}) : m_numbers(std::move(numbers)) {
    SetRandomSource(this);
  }
  ~ScriptedRandom() override { SetRandomSource(nullptr); }
  ScriptedRandom(const ScriptedRandom&) = delete;
  ScriptedRandom& operator=(const ScriptedRandom&) = delete;

  uint32_t Below(uint32_t bound) override {
    const uint32_t n = m_numbers.empty() ? 0 : m_numbers[m_next++ % m_numbers.size()];
    ++m_draws;
    return bound ? n % bound : 0;
  }
  size_t Draws() const { return m_draws; }

 private:
  std::vector<uint32_t> m_numbers;
  size_t m_next = 0;
  size_t m_draws = 0;
};

}  // namespace orvanta_test
