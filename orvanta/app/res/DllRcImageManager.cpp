/*
 * Turns a wealth level, a star count or a mount id into the resource ids, sizes and frame counts
 * of its pictures. Levels and stars are worked out by formula and a small table and only described
 * in a ResImageInfo, whose bitmaps the caller loads; mounts come from the rows of FindMountFrames,
 * and their encoded frames go into an image list. Pack supplies the modules throughout, either
 * those given to the constructor or the program's own.
 */
#include "orvanta/app/res/DllRcImageManager.h"

#include <algorithm>
#include <vector>

#include "orvanta/app/core/ProgramContext.h"
#include "orvanta/app/res/EncodedStrip.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/app/res/ResImagePath.h"
#include "platform/skin/skyloom.h"
#include "platform/win/resources.h"

namespace {

// kUpperLevelIds has one entry for each level from 19 up to this limit, so raising it needs a new
// entry there as well.
constexpr int kMaxLevel = 28;
constexpr int kMaxStar = 12;
constexpr int kBadgeHeight = 16;
constexpr int kStarFrames = 5;
// Levels 19 to 28 each have their own bitmap (22 and 28 out of the row's order).
constexpr int32_t kUpperLevelIds[] = {2238, 2239, 2240, 2625, 2242, 3100, 3125, 3163, 4080, 4061};

}  // namespace

CDllRcImageManager::CDllRcImageManager() = default;

CDllRcImageManager::CDllRcImageManager(const ImagePackModules& packs, CRcDbManager* store)
    : m_bOwnPacks(true), m_packs(packs), m_pStore(store) {}

HMODULE CDllRcImageManager::Pack(ImagePack pack) const {
  const size_t index = static_cast<size_t>(pack);
  if (index >= m_packs.size()) return nullptr;
  // Modules given to the constructor are final: a null one stays null and is not replaced by the
  // program's pack.
  if (m_bOwnPacks) return m_packs[index];
  return ProgramPack(static_cast<int>(index));
}

void CDllRcImageManager::GetWealthLevelImage(int level, ResImageInfo& info) const {
  info.height = kBadgeHeight;
  info.frameCount = 1;
  info.module = Pack(ImagePack::kAlpha);
  if (level < 0) return;
  // Levels above 28 show the badge of level 28, which also keeps the table index below in range.
  level = std::min(level, kMaxLevel);
  if (level == 0) {
    info.valid = false;
    info.module = Pack(ImagePack::kBeta);
    info.firstId = 2049;
    return;
  }
  info.valid = true;
  if (level <= 18) {
    // Level 1 is 2220 and level 18 is 2237. Level 19 then takes entry 0 of the table, 2238.
    info.firstId = 2219 + level;
    info.width = 43;
    info.caption = CString(u' ', 8);
    return;
  }
  info.firstId = kUpperLevelIds[level - 19];
  info.width = level >= 27 ? 56 : 53;
  info.caption = CString(u' ', 10);
}

void CDllRcImageManager::GetWealthStarImage(int level, int star, ResImageInfo& info) const {
  if (star <= 0) {
    info.valid = false;
    return;
  }
  star = std::min(star, kMaxStar);
  info.module = Pack(star <= 7 ? ImagePack::kAlpha : ImagePack::kBeta);
  info.frameCount = kStarFrames;
  if (level <= 0) return;
  const bool upperBand = std::min(level, kMaxLevel) >= 19;
  // Each star count owns five ids in a row. Below level 19, 3 stars start at 2311 and run to 2315;
  // from level 19 on they start at 2351. Eight stars start at 10000 or 10100, in the other pack.
  if (star <= 7)
    info.firstId = 5 * star + (upperBand ? 2336 : 2296);
  else
    info.firstId = 5 * star + (upperBand ? 10060 : 9960);
}

bool CDllRcImageManager::LoadMountImageList(int mountId, CString& name, int& frameCount, int& width,
                                            int& height, CSKLImageListCom* list) const {
  // The list is emptied before any check, so a call that returns false leaves it without the
  // previous mount's frames.
  if (list) list->DeleteImageList();
  for (ImagePack pack :
       {ImagePack::kAlpha, ImagePack::kEps1, ImagePack::kEps2, ImagePack::kEps3, ImagePack::kEps4})
    if (!Pack(pack)) return false;
  if (mountId == 45) return false;
  const MountFrames* mount = FindMountFrames(mountId);
  // An unknown mount counts as success, with the name and sizes left as the caller set them.
  if (!mount) return true;
  frameCount = mount->frameCount;
  name = mount->name;
  width = mount->width;
  height = mount->height;
  if (!list) return true;
  // The frames stay encoded; the list decodes each as the strip plays.
  CRcDbManager* store = m_pStore ? m_pStore : GetRcDbManager();
  CEncodedStrip strip;
  for (int i = mount->first; i <= mount->last; ++i) {
    // For a database row, packOrType is an image type and i an index within it; for a pack row
    // they are the pack and the bitmap id.
    if (mount->fromDatabase) {
      strip.AddStored(store, GetResImagePath(mount->packOrType, static_cast<uint16_t>(i)));
      continue;
    }
    HMODULE pack = Pack(static_cast<ImagePack>(mount->packOrType));
    HRSRC resource = FindResourceW(pack, MAKEINTRESOURCEW(i), u"PNG");
    HGLOBAL loaded = resource ? LoadResource(pack, resource) : nullptr;
    if (loaded)
      strip.AddMapped(static_cast<const uint8_t*>(LockResource(loaded)), SizeofResource(pack, resource));
  }
  strip.FillList(list);  // a frame missing, or a pack frame whose header does not read, is left out
  return true;
}
