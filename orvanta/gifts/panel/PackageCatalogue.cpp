/*
 * Merges two sources into one entry per package id: the data file gives names and sort keys, the
 * host's records give the counts. Either may come first, because both go through FindOrInsert and
 * write only their own fields. ApplyCounts also passes each change to the view, between a begin
 * and an end call.
 */
#include "orvanta/gifts/panel/PackageCatalogue.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orvanta/Net/ChannelRequests.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/XmlFile.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/host/ActivitySwitch.h"
#include "orvanta/app/host/HostRecord.h"
#include "platform/win/files.h"

namespace {

constexpr int kSwitchPointsCard = 21;
constexpr uint32_t kFirstEntry = 6;
constexpr uint32_t kEntrySize = 8;

bool SwitchOpen(int id) {
  const CActivitySwitch* switches = CActivitySwitch::GetInstance();
  return switches && switches->IsOpen(id) != 0;
}

// Missing text and text that is no number both give 0. Ids above the signed range survive, because
// the caller casts the result back to unsigned.
int32_t Decimal(const char* text) {
  return text ? static_cast<int32_t>(std::strtoul(text, nullptr, 10)) : 0;
}

}  // namespace

bool CPackageCatalogue::Load(const std::string& path) {
  TiXmlDocument document;
  if (!LoadXmlFile(document, path)) {
    WriteLog("道具列表加载失败！\n");
    return false;
  }
  const TiXmlElement* root = document.RootElement();
  if (!root || std::strcmp(root->Value(), "Package_Config") != 0) {
    WriteLog("Package_Config节点为空！\n");
    return false;
  }
  for (const TiXmlElement* e = root->FirstChildElement("packageitem"); e;
       e = e->NextSiblingElement("packageitem")) {
    const char* id = e->Attribute("packageid");
    const char* sort = e->Attribute("nSort");
    // An entry needs both its id and its sort key; the other attributes fall back to 0 or an empty
    // name.
    if (!id || !sort) continue;
    PackageItem& item = FindOrInsert(static_cast<uint32_t>(Decimal(id)));
    item.loaded = 1;
    item.nSort = Decimal(sort);
    item.bCanSelectNum = Decimal(e->Attribute("bCanSelectNum"));
    const char* name = e->Attribute("name");
    // At most 32 bytes are kept, so the cleared 33-byte field always ends in a zero, and nothing
    // of a longer earlier name remains.
    const std::string cut = CutAnsiText(name ? name : "", sizeof item.name - 1);
    std::memset(item.name, 0, sizeof item.name);
    std::memcpy(item.name, cut.data(), cut.size());
  }
  return true;
}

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

// An unknown id gets a fresh entry with count 0 and `loaded` 0, so a package known only from the
// host can be told from one in the file.
PackageItem& CPackageCatalogue::FindOrInsert(uint32_t id) {
  PackageItem& item = m_items[id];
  item.packageid = id;
  return item;
}

void CPackageCatalogue::ApplyCounts(const uint8_t* record, uint32_t size) {
  const HostRecordReader r(record, size);
  if (!r.Has(0, kFirstEntry)) return;
  const uint32_t n = r.U32(2);
  // Dividing the bytes present avoids an overflow that n * 8 could cause: 22 bytes leave 16 after
  // the head, room for two entries.
  if (n > (r.size() - kFirstEntry) / kEntrySize) {
    WriteLog("[CPackageCatalogue::ApplyCounts] 记录声明%u项但长度只有%u，已丢弃\n", n, size);
    return;
  }
  // Without a live room window the counts are still stored, but nobody is told.
  IPackageCountView* view = LiveRoomWindow() ? m_pView : nullptr;
  if (view) view->OnPackageCountsBegin();
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t at = kFirstEntry + i * kEntrySize;
    const uint32_t id = r.U32(at);
    const uint32_t count = r.U32(at + 4);
    PackageItem& item = FindOrInsert(id);
    const uint32_t old = item.count;
    item.count = count;
    // The first list fills everything from 0, so it marks nothing as new. Later a rise from 2 to 5
    // is marked, a fall from 5 to 2 is not.
    const bool markNew = !m_bFirstList && count > old && item.loaded && count != 0;
    if (!view) continue;
    if (id == kPointsCard && SwitchOpen(kSwitchPointsCard)) view->OnPointsCardCount(count);
    view->OnPackageCountChanged(id, count, markNew);
  }
  if (view) view->OnPackageCountsEnd();
  // A refused record returns earlier, so the next accepted one still counts as the first.
  m_bFirstList = false;
}

CPackageCatalogue& GetPackageCatalogue() {
  static CPackageCatalogue catalogue;
  // The comma expression runs Load once and drops its result. A failed load is not tried again;
  // the catalogue then works with counts alone.
  static const bool loaded = (catalogue.Load(WideToAnsi(GetExeDir() + u"data\\package_pl.xml")), true);
  (void)loaded;
  return catalogue;
}
