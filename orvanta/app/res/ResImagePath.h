// Names of the pictures in the resource databases, by image type and index.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct ResImagePathRow {
  int type;
  const char* format;  // a "%d" in it takes the index
};

// The whole vocabulary, in type order.
std::span<const ResImagePathRow> ResImagePathTable();

// The name of the picture of `type` (empty for a type without a row); numbered series take
// `index`, so an index of -1 from a caller prints as 65535.
std::string GetResImagePath(int type, uint16_t index = 65535);
