// The user's packages by id: names and sort keys from "data\package_pl.xml", counts from the host.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/mfc/cstring.h"

struct PackageItem {
  uint32_t packageid = 0;
  uint32_t count = 0;
  uint8_t loaded = 0;  // 1: the item came from the data file
  char name[33] = {};
  int32_t nSort = 0;
  int32_t bCanSelectNum = 0;
};

// Who shows the counts: the gift panel while the room has it.
class IPackageCountView {
 public:
  virtual ~IPackageCountView() = default;
  // The points card (package 115) while its activity switch is on.
  virtual void OnPointsCardCount(uint32_t count) = 0;
  // The changes of one record come between these two, so the view redraws once for the record.
  virtual void OnPackageCountsBegin() = 0;
  virtual void OnPackageCountChanged(uint32_t packageId, uint32_t count, bool markNew) = 0;
  virtual void OnPackageCountsEnd() = 0;
};

class CPackageCatalogue {
 public:
  static constexpr uint32_t kPointsCard = 115;

  CPackageCatalogue() = default;
  CPackageCatalogue(const CPackageCatalogue&) = delete;
  CPackageCatalogue& operator=(const CPackageCatalogue&) = delete;

  // Reads the data file at `path` (ANSI code page); false, with a log line, when it cannot be used.
  // Counts already held stay.
  bool Load(const std::string& path);

  // Owned count, 0 for an unknown id.
  uint32_t GetCount(uint32_t id) const;
  // The item, or null.
  const PackageItem* Find(uint32_t id) const;
  // "神秘包裹" for an unknown id.
  CString GetName(uint32_t id) const;
  int32_t GetCanSelectNum(uint32_t id) const;
  PackageItem& FindOrInsert(uint32_t id);
  // A host record of kind 13: u16 kind, u32 n, n entries of {u32 package id, u32 count}. A record
  // claiming more entries than its bytes hold is refused whole.
  void ApplyCounts(const uint8_t* record, uint32_t size);

  // The view told of count changes while the room window lives; null: nobody.
  void SetView(IPackageCountView* view) { m_pView = view; }
  IPackageCountView* GetView() const { return m_pView; }

  const std::map<uint32_t, PackageItem>& Items() const { return m_items; }

 private:
  std::map<uint32_t, PackageItem> m_items;
  bool m_bFirstList = true;
  IPackageCountView* m_pView = nullptr;
};

// The one catalogue, loaded from the program folder's data file on first use.
CPackageCatalogue& GetPackageCatalogue();
