// An animation's frames kept encoded, one buffer for the whole strip, for an image list that
// decodes each frame as it plays (a mount's frames, a guard's presentation).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CSKLImageListCom;

class CEncodedStrip {
 public:
  void Add(const uint8_t* data, size_t size);
  size_t Frames() const { return m_spans.size(); }
  // Hands the frames whose header reads to `list` (the others are left out); the list's frames
  // hold the buffer.
  void FillList(CSKLImageListCom* list);

 private:
  std::shared_ptr<std::vector<uint8_t>> m_bytes = std::make_shared<std::vector<uint8_t>>();
  std::vector<std::pair<size_t, size_t>> m_spans;  // offset and size of each frame
};
