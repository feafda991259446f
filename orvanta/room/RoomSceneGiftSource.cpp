/*
 * Answers the gift lists' questions from the room's gift catalogue, asking it anew on each call
 * and keeping no copy, so answers follow catalogue changes.
 */
#include "orvanta/room/RoomSceneGiftSource.h"

#include "orvanta/room/model/ChannelSceneHelper.h"

std::vector<SceneGiftEntry> CRoomSceneGiftSource::AvailableGifts(uint32_t tab) const {
  std::vector<SceneGiftEntry> gifts;
  for (const auto& [id, item] : GetChannelSceneHelper()->Items())
    if (item.nTabIndex == tab && item.IsAvailableNow()) gifts.push_back({id, item.sort});
  // Entries keep the catalogue's iteration order; the sort value is passed along but not applied
  // here.
  return gifts;
}

uint32_t CRoomSceneGiftSource::CurrentWindowValue(uint32_t id) const {
  const SceneItemInfo* item = GetChannelSceneHelper()->FindSceneItem(id);
  // An unknown id gives 0, the same as an item whose current value is 0.
  return item ? item->GetCurrentWindowValue() : 0;
}

bool CRoomSceneGiftSource::FindTip(uint32_t id, SceneGiftTip* tip) const {
  CChannelSceneHelper* helper = GetChannelSceneHelper();
  const SceneItemInfo* item = helper->FindSceneItem(id);
  // On false the tip is left untouched.
  if (!item || !tip) return false;
  tip->name = CString(helper->GetSceneName(id));
  tip->price = helper->GetItemPrice(id);
  tip->fateValue = item->fateValue;
  tip->windowValue = item->GetCurrentWindowValue();
  tip->minPlayCount = helper->GetMinPlayCount(id);
  return true;
}

bool CRoomSceneGiftSource::CanSelectCount(uint32_t id) const {
  return CanSelectItemCount(id);
}

bool CRoomSceneGiftSource::HasTimedGift(uint32_t tab) const {
  const CChannelSceneHelper* helper = GetChannelSceneHelper();
  // Tabs other than 0 and 1 have no timed gifts: tab 2 gives false.
  return tab == 0 ? helper->HasTimedItemInTab0() : tab == 1 && helper->HasTimedItemInTab1();
}

CRoomSceneGiftSource& RoomSceneGiftSource() {
  static CRoomSceneGiftSource source;
  return source;
}
