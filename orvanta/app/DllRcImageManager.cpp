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

constexpr int kEps1 = static_cast<int>(ImagePack::kEps1), kEps2 = static_cast<int>(ImagePack::kEps2),
              kEps3 = static_cast<int>(ImagePack::kEps3), kEps4 = static_cast<int>(ImagePack::kEps4);

constexpr MountFrames kMounts[] = {
    {1, u"财神", 26, 520, 531, false, kEps3, 401, 426},
    {2, u"初始独角兽", 21, 1450, 281, false, kEps1, 300, 320},
    {3, u"仙剑飞天", 28, 1049, 319, false, kEps3, 1146, 1173},
    {4, u"仙剑鬼灵", 40, 1049, 353, false, kEps3, 1174, 1213},
    {5, u"烈火葫芦", 27, 1049, 386, false, kEps3, 1214, 1240},
    {6, u"灵弩射天", 44, 967, 555, false, kEps3, 1241, 1284},
    {7, u"万剑归宗", 39, 932, 662, false, kEps3, 1285, 1323},
    {8, u"小毛驴", 27, 1000, 280, false, kEps2, 600, 626},
    {9, u"青霜", 27, 1000, 400, false, kEps1, 760, 786},
    {10, u"赤焰", 25, 1000, 400, false, kEps1, 735, 759},
    {11, u"紫电霜狼", 27, 980, 421, false, kEps1, 818, 844},
    {12, u"赤焰猎豹", 25, 1000, 350, false, kEps1, 845, 869},
    {13, u"银辉独角兽", 21, 1347, 274, false, kEps1, 400, 420},
    {14, u"风行银辉独角兽", 24, 1350, 301, false, kEps1, 500, 523},
    {15, u"金翼烈焰独角兽", 20, 1224, 331, false, kEps1, 600, 619},
    {16, u"吉星财神", 34, 695, 602, false, kEps3, 501, 534},
    {17, u"福光财神", 30, 648, 553, true, 200, 1, 30},
    {18, u"鸿运财神", 25, 1095, 792, false, kEps3, 701, 725},
    {19, u"羊驼", 31, 974, 306, false, kEps2, 900, 930},
    {20, u"孙大圣", 29, 800, 740, false, kEps4, 301, 329},
    {21, u"金斗云", 17, 1000, 400, false, kEps4, 600, 616},
    {22, u"五福如意", 26, 1140, 404, false, kEps4, 620, 645},
    {23, u"半人马黄金战士", 16, 1000, 600, true, 201, 0, 15},
    {24, u"半人马烈焰骑士", 20, 1000, 592, true, 202, 0, 19},
    {25, u"半人马烈焰骑士", 20, 1000, 592, true, 202, 0, 19},
    {26, u"半人马黄金战士", 16, 1000, 600, true, 201, 0, 15},
    {27, u"金翼烈焰独角兽", 20, 1224, 331, false, kEps1, 600, 619},
    {28, u"MINI", 21, 749, 407, true, 203, 1, 21},
    {29, u"Smart", 20, 760, 398, true, 204, 1, 20},
    {30, u"宝马", 21, 1187, 407, true, 205, 1, 21},
    {31, u"兰博基尼", 20, 1000, 330, true, 206, 1, 20},
    {32, u"自行车", 20, 760, 250, true, 207, 1, 20},
    {33, u"劳斯莱斯", 22, 1000, 400, true, 208, 1, 22},
    {34, u"驯鹿雪橇", 28, 1000, 500, true, 209, 1, 28},
    {35, u"鸡", 24, 1000, 350, true, 212, 1, 24},
    {36, u"狗", 29, 1000, 408, true, 213, 1, 29},
    {37, u"猪", 24, 1000, 260, true, 214, 1, 24},
    {38, u"鼠", 27, 1000, 400, true, 215, 1, 27},
    {39, u"爱的旅行", 70, 1000, 770, true, 216, 1, 70},
    {40, u"兔", 27, 1000, 619, true, 217, 1, 27},
    {41, u"牛", 24, 1000, 512, true, 218, 1, 24},
    {42, u"马", 24, 1000, 512, true, 219, 1, 24},
    {43, u"羊", 32, 1000, 652, true, 220, 1, 32},
    {44, u"猴", 35, 1000, 633, true, 221, 1, 35},
    {1000, u"龙", 27, 901, 535, false, kEps2, 300, 326},
    {1001, u"冰虎", 34, 1035, 761, false, kEps1, 701, 734},
    {1002, u"凤凰", 26, 617, 728, false, kEps2, 400, 425},
    {1003, u"麒麟", 34, 797, 633, false, kEps3, 301, 334},
    {10001, u"心有灵犀一点通", 31, 1000, 600, false, kEps1, 787, 817},
    {10002, u"五洲震荡风雷激", 25, 1000, 390, false, kEps1, 870, 894},
};

}  // namespace

const MountFrames* FindMountFrames(int mountId) {
  for (const MountFrames& m : kMounts)
    if (m.id == mountId) return &m;
  return nullptr;
}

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
  if (star <= 7)
    info.firstId = 5 * star + (upperBand ? 2336 : 2296);
  else
    info.firstId = 5 * star + (upperBand ? 10060 : 9960);
}
