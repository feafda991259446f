// The gift panel's list on tab item 0, ordinary gifts; it also shows the points-card count.
#pragma once

#include <cstdint>

#include "orvanta/gifts/panel/SceneListObj.h"

class CSceneNormalObj : public CSceneListObj {
 public:
  CSceneNormalObj() : CSceneListObj(0) {}

  // The page "UIForm_Scene" and the room; 0 when either is missing, else 1.
  int Init(CSkinObjResBaseCom* page, CWnd* room) { return CItemListObj::Init(page, room); }

  // Shows the owned count of points cards on gift 151 while their activity switch is on.
  void UpdatePointsCardCount(uint32_t count);
};
