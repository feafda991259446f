// The sensitive-word filter of the public chat. (The word lists arrive with the resources layer;
// until then host word lists are not kept.)
#pragma once

#include <cstdint>

class CSensitiveWordFilter {
 public:
  // A host record of kind 19: level at offset 2, a JSON array of words from offset 10.
  static void AddHostWords(const uint8_t* record, uint32_t size);
};
