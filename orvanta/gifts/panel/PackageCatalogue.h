// The user's packages by id: names and sort keys from "data\package_pl.xml", counts from the host.
#pragma once

#include <cstdint>
#include <map>

#include "platform/mfc/cstring.h"

struct PackageItem {
  uint32_t packageid = 0;
  uint32_t count = 0;
  uint8_t loaded = 0;  // 1: the item came from the data file
  char name[33] = {};
  int32_t nSort = 0;
  int32_t bCanSelectNum = 0;
};

class CPackageCatalogue {
 public:
  CPackageCatalogue() = default;
  CPackageCatalogue(const CPackageCatalogue&) = delete;
  CPackageCatalogue& operator=(const CPackageCatalogue&) = delete;

  // Owned count, 0 for an unknown id.
  uint32_t GetCount(uint32_t id) const;
  // The item, or null.
  const PackageItem* Find(uint32_t id) const;
  // "神秘包裹" for an unknown id.
  CString GetName(uint32_t id) const;
  int32_t GetCanSelectNum(uint32_t id) const;
  PackageItem& FindOrInsert(uint32_t id);
  // A host record of kind 13: the owned count of each package.
  void ApplyCounts(const uint8_t* record, uint32_t size);

  const std::map<uint32_t, PackageItem>& Items() const { return m_items; }

 private:
  std::map<uint32_t, PackageItem> m_items;
};

// The one catalogue, made on first use.
CPackageCatalogue& GetPackageCatalogue();
