// Reading /proc/self/maps with nothing but open, read and close, so the signal handler may use it.
#pragma once

#include <cstdint>

namespace platform::crash {

struct Mapping {
  uint64_t start = 0;
  uint64_t end = 0;
  bool readable = false;
  bool writable = false;
  bool executable = false;
};

using MappingVisitor = bool (*)(const Mapping& mapping, void* context);  // false stops the walk

// Visits every mapping of this process in address order; false when the map cannot be read.
bool ForEachMapping(MappingVisitor visit, void* context);

// The mapping holding `address`; false when none does.
bool FindMapping(uint64_t address, Mapping* out);

// The lowest mapping that starts above `address` and no further than `distance` bytes from it.
bool FindMappingAbove(uint64_t address, uint64_t distance, Mapping* out);

}  // namespace platform::crash
