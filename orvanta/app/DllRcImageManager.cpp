/*
 * Fills a ResImageInfo with the pack module, first resource id and frame count for a wealth badge
 * or star. Pack takes the module from the packs given to the constructor, or else from the
 * application's table. Each getter writes just the fields it decides, so the others keep what the
 * caller put there.
 */
#include "orvanta/app/DllRcImageManager.h"

#include <algorithm>

#include "orvanta/app/OrvantaApp.h"

namespace {

constexpr int kMaxLevel = 28;
constexpr int kMaxStar = 12;
constexpr int kBadgeHeight = 16;
constexpr int kStarFrames = 5;
// Levels 19 to 28 each have their own bitmap (22 and 28 out of the row's order).
constexpr int32_t kUpperLevelIds[] = {2238, 2239, 2240, 2625, 2242, 3100, 3125, 3163, 4080, 4061};

}  // namespace

CDllRcImageManager::CDllRcImageManager() = default;

CDllRcImageManager::CDllRcImageManager(const ImagePackModules& packs) : m_bOwnPacks(true), m_packs(packs) {}

HMODULE CDllRcImageManager::Pack(ImagePack pack) const {
  const size_t index = static_cast<size_t>(pack);
  if (index >= m_packs.size()) return nullptr;
  if (m_bOwnPacks) return m_packs[index];
  const COrvantaApp* app = GetOrvantaApp();
  return app ? app->m_hResourceDlls[index] : nullptr;
}

void CDllRcImageManager::GetWealthLevelImage(int level, ResImageInfo& info) const {
  info.height = kBadgeHeight;
  info.frameCount = 1;
  info.module = Pack(ImagePack::kAlpha);
  // A negative level leaves firstId, valid, width and caption as they came in.
  if (level < 0) return;
  level = std::min(level, kMaxLevel);
  if (level == 0) {
    info.valid = false;
    info.module = Pack(ImagePack::kBeta);
    info.firstId = 2049;
    return;
  }
  info.valid = true;
  if (level <= 18) {
    info.firstId = 2219 + level;
    info.width = 43;
    info.caption = CString(u' ', 8);
    return;
  }
  // The clamp to 28 keeps the index inside the ten entries: level 19 reads 2238, level 28 reads
  // 4061.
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
  // Each star takes five ids, one per frame: at level 20, star 7 starts at 2371 and star 8 at
  // 10100.
  if (star <= 7)
    info.firstId = 5 * star + (upperBand ? 2336 : 2296);
  else
    info.firstId = 5 * star + (upperBand ? 10060 : 9960);
}
