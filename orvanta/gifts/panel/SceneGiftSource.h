// What the gift lists read of the channel's gift catalogue, which the room keeps: the room installs
// its catalogue here while its window exists; tests install their own.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mfc/cstring.h"

struct SceneGiftEntry {
  uint32_t id = 0;
  uint32_t sort = 0;  // the scene list's sort value
};

struct SceneGiftTip {
  CString name;
  uint32_t price = 0;  // hundredths of a coin
  uint32_t fateValue = 0;
  uint32_t windowValue = 0;  // the current time window's value, 0 without one
  uint32_t minPlayCount = 0;
};

class ISceneGiftSource {
 public:
  virtual ~ISceneGiftSource() = default;
  // The gifts of list tab `tab` (0 normal, 1 special) available now, by ascending id.
  virtual std::vector<SceneGiftEntry> AvailableGifts(uint32_t tab) const = 0;
  // The value of the gift's current time window; 0 without one or for a gift not in the catalogue.
  virtual uint32_t CurrentWindowValue(uint32_t id) const = 0;
  // False for a gift not in the catalogue.
  virtual bool FindTip(uint32_t id, SceneGiftTip* tip) const = 0;
  // False for the gifts always sent one at a time.
  virtual bool CanSelectCount(uint32_t id) const = 0;
  // Whether a gift of list tab `tab` has a start or end time.
  virtual bool HasTimedGift(uint32_t tab) const = 0;
};

// Null: the lists stay empty.
void SetSceneGiftSource(const ISceneGiftSource* source);
const ISceneGiftSource* GetSceneGiftSource();
