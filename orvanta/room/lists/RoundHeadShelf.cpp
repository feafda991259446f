/*
 * Copy finds the cut picture by its key, or cuts and keeps it, then duplicates the pixels into a
 * new bitmap, so dropping the kept one never affects a copy already handed out.
 */
#include "orvanta/room/lists/RoundHeadShelf.h"

#include <cstring>

#include "common/DrawHelpers.h"
#include "platform/skin/skl_image.h"
#include "platform/win/win32.h"

void CRoundHeadShelf::BitmapDeleter::operator()(HBITMAP bitmap) const {
  DeleteObject(bitmap);
}

HBITMAP CRoundHeadShelf::Copy(uint32_t customHead, uint32_t defaultHead, const CString& path,
                              const std::function<HBITMAP()>& cut) {
  // The path counts only for a custom head; default heads with the same number share one picture
  // whatever their path.
  Key key{customHead, defaultHead, customHead ? path.str() : std::u16string()};
  auto found = m_cut.find(key);
  if (found == m_cut.end()) {
    HBITMAP made = cut();
    ++m_nCuts;
    if (!made) return nullptr;
    if (m_cut.size() >= kCeiling) {
      m_cut.erase(m_order.front());
      m_order.pop_front();
    }
    // The queue takes its copy of the key first, because the next line moves the key into the map.
    m_order.push_back(key);
    found = m_cut.emplace(std::move(key), made).first;
  }
  // The cut pixels as they are, row by row.
  const skl::PixmapPtr source = skl::PixmapOfBitmap(found->second.get());
  if (!source) return nullptr;
  source->Flush();
  void* bits = nullptr;
  HBITMAP copy = CreateDib32(nullptr, source->width(), source->height(), &bits);
  const skl::PixmapPtr target = skl::PixmapOfBitmap(copy);
  if (!target) {
    if (copy) DeleteObject(copy);
    return nullptr;
  }
  for (int y = 0; y < source->height(); ++y)
    std::memcpy(target->Row(y), source->Row(y), static_cast<size_t>(source->width()) * 4);
  target->MarkDirty();
  return copy;
}
