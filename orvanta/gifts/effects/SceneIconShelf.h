// The small scene pictures of gift items that banners show: one decoded bitmap per item, shared
// by every banner that shows it and deleted with the last of them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/gfx/gdi.h"

using SharedBitmap = std::shared_ptr<HBITMAP__>;

class SceneIconShelf {
 public:
  static SceneIconShelf& Instance();
  // The item's picture from the resource store; null when the store lacks it.
  SharedBitmap Get(uint32_t itemId);

 private:
  std::mutex m_mu;
  std::map<uint32_t, std::weak_ptr<HBITMAP__>> m_icons;
};
