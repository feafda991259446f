// The gift panel's second tab (CSceneSpecialObj, tab item 1): the special gifts.
#pragma once

#include "orvanta/gifts/panel/SceneListObj.h"

class CSceneSpecialObj : public CSceneListObj {
 public:
  CSceneSpecialObj() : CSceneListObj(1) {}

  // The page "UIForm_SpecialScene" and the room; 0 when either is missing, else 1.
  int Init(CSkinObjResBaseCom* page, CWnd* room) { return CItemListObj::Init(page, room); }
};
