/*
 * Keeps decoded bitmaps in two maps, one for pack resources and one for database pictures, and
 * hands out the same handle on each later request. Callers borrow the handles and must not delete
 * them.
 */
#include "orvanta/app/res/ImageCache.h"

#include "common/DrawHelpers.h"
#include "orvanta/app/res/RcDbManager.h"
#include "platform/gfx/gdi.h"

CImageCache::CImageCache(CRcDbManager* store) : m_pStore(store) {}

CImageCache::~CImageCache() {
  for (auto& [key, bitmap] : m_packBitmaps) DeleteObject(bitmap);
  for (auto& [name, bitmap] : m_dbBitmaps) DeleteObject(bitmap);
}

HBITMAP CImageCache::GetResBitmap(HMODULE module, uint32_t id) {
  if (!module || id == 0) return nullptr;
  const auto key = std::make_pair(module, id);
  if (auto it = m_packBitmaps.find(key); it != m_packBitmaps.end()) return it->second;
  HBITMAP bitmap = nullptr;
  LoadPngFormResource(module, static_cast<WORD>(id), &bitmap);
  // Only successes are stored, so a resource that failed to load is tried again at the next
  // request.
  if (bitmap) m_packBitmaps.emplace(key, bitmap);
  return bitmap;
}

HBITMAP CImageCache::GetDbBitmap(const std::string& name) {
  if (auto it = m_dbBitmaps.find(name); it != m_dbBitmaps.end()) return it->second;
  HBITMAP bitmap = nullptr;
  CRcDbManager* store = m_pStore ? m_pStore : GetRcDbManager();
  // Zero for width and height asks the store for the picture's natural size, so the name alone is
  // enough as the key.
  if (!store || !store->GetBitmap(&bitmap, 0, 0, name) || !bitmap) return nullptr;
  m_dbBitmaps.emplace(name, bitmap);
  return bitmap;
}

CImageCache* GetImageCache() {
  // The drawing layer's object table is made first, so it is still there when the cache deletes
  // its bitmaps at exit.
  static const HGDIOBJ drawingLayer = GetStockObject(WHITE_BRUSH);
  static CImageCache cache;
  (void)drawingLayer;
  return &cache;
}
