// The wealth-level, wealth-star and mount image tables over the image packs.
#pragma once

#include "common/Singleton.h"

class CDllRcImageManager : public Singleton<CDllRcImageManager> {
 public:
  CDllRcImageManager() = default;
};
