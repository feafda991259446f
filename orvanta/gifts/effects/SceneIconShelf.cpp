/*
 * Fetches an item's picture through the shelf, whose loader reads it from the resource store and
 * wraps the bitmap in a shared pointer.
 */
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
  return m_icons.Get(itemId, [itemId]() -> SharedBitmap {
    HBITMAP picture = nullptr;
    CRcDbManager* store = GetRcDbManager();
    if (!store ||
        !store->GetBitmap(&picture, 0, 0,
                          GetResImagePath(kSmallSceneIcon, static_cast<uint16_t>(itemId & 0xFFFF))) ||
        !picture)
      return nullptr;
    // A bitmap handle must be released through GDI, so the pointer carries DeleteObject in place
    // of the default delete.
    return SharedBitmap(picture, [](HBITMAP b) { DeleteObject(b); });
  });
}
