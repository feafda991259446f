// The one source of random numbers for the room's effects (gift variants, particle starts, eggs).
// Nothing reseeds the C library's generator; tests put in a source of their own and get the same
// run every time.
#pragma once

#include <cstdint>

class IRandomSource {
 public:
  virtual ~IRandomSource() = default;
  // A number in [0, bound); 0 when bound is 0.
  virtual uint32_t Below(uint32_t bound) = 0;
};

// The installed source, or the default one: a generator seeded once from the system.
IRandomSource& RandomSource();
// Installs a source (null: the default again). The caller keeps it alive while installed.
void SetRandomSource(IRandomSource* source);

// A number in [low, high]; low when high is not above it.
int RandomBetween(int low, int high);
