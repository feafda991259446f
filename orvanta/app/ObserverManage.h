// The registry of callbacks keyed by event id; results are delivered on the UI thread.
#pragma once

#include <cstdint>

#include "common/Singleton.h"

class CObserverManage : public Singleton<CObserverManage> {
 public:
  CObserverManage() = default;
  void Notify(int eventId, int ok, const uint8_t* data, unsigned long size);
};
