#include "orvanta/gifts/effects/SceneIconShelf.h"

#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/app/res/ResImagePath.h"

namespace {
constexpr int kSmallSceneIcon = 119;
}

SceneIconShelf& SceneIconShelf::Instance() {
  static SceneIconShelf shelf;
  return shelf;
}

SharedBitmap SceneIconShelf::Get(uint32_t itemId) {
  std::lock_guard<std::mutex> lock(m_mu);
  auto it = m_icons.find(itemId);
  if (it != m_icons.end())
    if (SharedBitmap held = it->second.lock()) return held;
  HBITMAP picture = nullptr;
  CRcDbManager* store = GetRcDbManager();
  if (!store ||
      !store->GetBitmap(&picture, 0, 0,
                        GetResImagePath(kSmallSceneIcon, static_cast<uint16_t>(itemId & 0xFFFF))) ||
      !picture)
    return nullptr;
  SharedBitmap shared(picture, [](HBITMAP b) { DeleteObject(b); });
  std::erase_if(m_icons, [](const auto& entry) { return entry.second.expired(); });
  m_icons[itemId] = shared;
  return shared;
}
