// The small scene pictures of gift items that banners show: one decoded bitmap per item, shared
// by every banner that shows it and deleted with the last of them.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/gdi.h"
#include "platform/win/weak_shelf.h"

using SharedBitmap = std::shared_ptr<HBITMAP__>;

class SceneIconShelf {
 public:
  static SceneIconShelf& Instance();
  // The item's picture from the resource store; null when the store lacks it.
  SharedBitmap Get(uint32_t itemId);

 private:
  platform::win::WeakShelf<uint32_t, HBITMAP__> m_icons;
};
