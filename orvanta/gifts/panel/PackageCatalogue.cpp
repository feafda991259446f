#include "orvanta/gifts/panel/PackageCatalogue.h"

#include "orvanta/app/core/AppUtil.h"

uint32_t CPackageCatalogue::GetCount(uint32_t id) const {
  const PackageItem* item = Find(id);
  return item ? item->count : 0;
}

const PackageItem* CPackageCatalogue::Find(uint32_t id) const {
  auto it = m_items.find(id);
  return it == m_items.end() ? nullptr : &it->second;
}

CString CPackageCatalogue::GetName(uint32_t id) const {
  const PackageItem* item = Find(id);
  return item ? AnsiToWide(item->name) : CString(u"神秘包裹");
}

int32_t CPackageCatalogue::GetCanSelectNum(uint32_t id) const {
  const PackageItem* item = Find(id);
  return item ? item->bCanSelectNum : 0;
}

PackageItem& CPackageCatalogue::FindOrInsert(uint32_t id) {
  PackageItem& item = m_items[id];
  item.packageid = id;
  return item;
}

void CPackageCatalogue::ApplyCounts(const uint8_t* /*record*/, uint32_t /*size*/) {}

// The data file is not read yet: the catalogue starts empty.
CPackageCatalogue& GetPackageCatalogue() {
  static CPackageCatalogue catalogue;
  return catalogue;
}
