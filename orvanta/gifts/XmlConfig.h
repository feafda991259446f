// The gift-effect layout configuration, loaded from "data\gifteffect.xml" when made.
#pragma once

#include "common/Singleton.h"

class CXmlConfig : public Singleton<CXmlConfig> {
 public:
  CXmlConfig() = default;
};
