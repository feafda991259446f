/*
 * Keeps the page and room of the special gift list, refusing a null one, and gives its other
 * operations empty bodies: clicks and timers answer 0, and no control is matched to an item.
 */
#include "orvanta/gifts/panel/SceneGiftTabObj.h"

int CSceneSpecialObj::Init(CSkinObjResBaseCom* page, CWnd* room) {
  if (!page || !room) return 0;
  m_pPage = page;
  m_pRoom = room;
  return 1;
}

void CSceneSpecialObj::BuildList() {}

void CSceneSpecialObj::UpdateUpMarks() {}

int CSceneSpecialObj::OnButtonClick(CSkinObjResBaseCom* /*control*/) {
  return 0;
}

uint32_t CSceneSpecialObj::FindItemByControl(CSkinObjResBaseCom* /*control*/) const {
  return 0;
}

void CSceneSpecialObj::HideTips() {}

void CSceneSpecialObj::ClearSelection() {}

int CSceneSpecialObj::OnTimer(UINT /*id*/) {
  return 0;
}

bool SendOneSceneForControl(CSceneSpecialObj& list, CSkinObjResBaseCom* control) {
  return list.FindItemByControl(control) != 0;
}
