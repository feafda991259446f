#include "orvanta/app/res/EncodedStrip.h"

#include <utility>

#include "orvanta/app/res/RcDbManager.h"
#include "platform/skin/skyloom.h"

void CEncodedStrip::AddMapped(const uint8_t* data, size_t size) {
  if (!data || size == 0) return;
  m_frames.push_back(skl::EncodedPicture{data, size, nullptr, nullptr, true});
}

void CEncodedStrip::AddStored(CRcDbManager* store, const std::string& name) {
  if (!store || !store->HasFile(name)) return;
  // The store serialises its readers, so the list's thread may read while the UI thread does.
  auto read = [store, name](std::vector<uint8_t>* bytes) {
    uint32_t length = 0;
    if (!store->GetFileData(bytes, &length, name)) return false;
    bytes->resize(length);  // without the 0 the store puts after the bytes
    return true;
  };
  m_frames.push_back(skl::EncodedPicture{nullptr, 0, nullptr, std::move(read)});
}

void CEncodedStrip::FillList(CSKLImageListCom* list) {
  if (!list) return;
  for (skl::EncodedPicture& frame : m_frames) list->AddEncoded(std::move(frame));
  m_frames.clear();
  list->DecodeAhead(0);  // while the rest of the entrance is prepared
}
