// The gift lists' view of the room's gift catalogue (CChannelSceneHelper).
#pragma once

#include "orvanta/gifts/panel/SceneGiftSource.h"

class CRoomSceneGiftSource : public ISceneGiftSource {
 public:
  std::vector<SceneGiftEntry> AvailableGifts(uint32_t tab) const override;
  uint32_t CurrentWindowValue(uint32_t id) const override;
  bool FindTip(uint32_t id, SceneGiftTip* tip) const override;
  bool CanSelectCount(uint32_t id) const override;
  bool HasTimedGift(uint32_t tab) const override;
};

// The one source the room installs while its window exists.
CRoomSceneGiftSource& RoomSceneGiftSource();
