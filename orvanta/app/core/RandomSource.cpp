/*
 * Draws random numbers from one replaceable source: RandomBetween maps its range onto Below,
 * answered by the installed source or else by a Mersenne Twister.
 */
#include "orvanta/app/core/RandomSource.h"

#include <random>

namespace {

class SystemRandomSource : public IRandomSource {
 public:
  SystemRandomSource() : m_engine(std::random_device{}()) {}
  uint32_t Below(uint32_t bound) override {
    if (bound == 0) return 0;
    return std::uniform_int_distribution<uint32_t>(0, bound - 1)(m_engine);
  }

 private:
  std::mt19937 m_engine;
};

IRandomSource* g_installed = nullptr;

}  // namespace

IRandomSource& RandomSource() {
  static SystemRandomSource system;
  return g_installed ? *g_installed : system;
}

void SetRandomSource(IRandomSource* source) {
  g_installed = source;
}

int RandomBetween(int low, int high) {
  if (high <= low) return low;
  // Widened to 64 bits because high - low can overflow an int. For -2 to 3 the span is 6, Below
  // gives 0 to 5, and both ends can occur.
  const auto span = static_cast<uint32_t>(static_cast<int64_t>(high) - low + 1);
  return static_cast<int>(static_cast<int64_t>(low) + RandomSource().Below(span));
}
