#include "orvanta/app/res/EncodedStrip.h"

#include "platform/skin/skyloom.h"

void CEncodedStrip::Add(const uint8_t* data, size_t size) {
  if (!data || size == 0) return;
  m_spans.emplace_back(m_bytes->size(), size);
  m_bytes->insert(m_bytes->end(), data, data + size);
}

void CEncodedStrip::FillList(CSKLImageListCom* list) {
  if (!list) return;
  m_bytes->shrink_to_fit();
  const std::shared_ptr<const void> keep = m_bytes;
  for (const auto& [offset, size] : m_spans)
    list->AddEncoded(skl::EncodedPicture{m_bytes->data() + offset, size, keep});
  list->DecodeAhead(0);  // while the rest of the entrance is prepared
}
