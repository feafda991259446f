// Pictures decoded once and kept for the life of the process: PNG resources of the image packs
// by (module, id) and resource-database pictures by name. The bitmaps belong to the cache.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "platform/win/types.h"

class CRcDbManager;

class CImageCache {
 public:
  // Database pictures come from `store`, or from the program's store when none is given.
  explicit CImageCache(CRcDbManager* store = nullptr);
  ~CImageCache();
  CImageCache(const CImageCache&) = delete;
  CImageCache& operator=(const CImageCache&) = delete;

  HBITMAP GetResBitmap(HMODULE module, uint32_t id);
  HBITMAP GetDbBitmap(const std::string& name);

 private:
  CRcDbManager* m_pStore;
  std::map<std::pair<HMODULE, uint32_t>, HBITMAP> m_packBitmaps;
  std::map<std::string, HBITMAP> m_dbBitmaps;
};

// The cache, created on first use and emptied when the process exits.
CImageCache* GetImageCache();
