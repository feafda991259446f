#include "orvanta/gifts/panel/SceneNormalObj.h"

int CSceneNormalObj::Init(CSkinObjResBaseCom* page, CWnd* room) {
  if (!page || !room) return 0;
  m_pPage = page;
  m_pRoom = room;
  return 1;
}

void CSceneNormalObj::BuildList() {}

void CSceneNormalObj::UpdateUpMarks() {}

void CSceneNormalObj::UpdatePointsCardCount(uint32_t /*count*/) {}

int CSceneNormalObj::OnButtonClick(CSkinObjResBaseCom* /*control*/) {
  return 0;
}

uint32_t CSceneNormalObj::FindItemByControl(CSkinObjResBaseCom* /*control*/) const {
  return 0;
}

void CSceneNormalObj::HideTips() {}

void CSceneNormalObj::ClearSelection() {}

int CSceneNormalObj::OnTimer(UINT /*id*/) {
  return 0;
}

bool SendOneSceneForControl(CSceneNormalObj& list, CSkinObjResBaseCom* control) {
  return list.FindItemByControl(control) != 0;
}
