// An animation's frames kept encoded, for an image list that decodes each frame as it plays (a
// mount's frames, a guard's presentation). A pack's bytes are used where they lie (a loaded pack
// stays mapped for the program's life); a picture of the resource store is read on the list's
// decoding thread when its frame is about to be shown, so neither the UI thread nor the memory of
// the playing strip pays for the whole strip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/skin/skl_frame_decoder.h"

class CRcDbManager;
class CSKLImageListCom;

class CEncodedStrip {
 public:
  // Bytes of a loaded pack, mapped read-only and outliving the list; the pages a frame lies in
  // are given back once it is decoded.
  void AddMapped(const uint8_t* data, size_t size);
  // A picture of the store, left out when the store does not have it.
  void AddStored(CRcDbManager* store, const std::string& name);
  size_t Frames() const { return m_frames.size(); }
  // Hands the frames to `list`, leaving out a mapped frame whose header does not read.
  void FillList(CSKLImageListCom* list);

 private:
  std::vector<skl::EncodedPicture> m_frames;
};
