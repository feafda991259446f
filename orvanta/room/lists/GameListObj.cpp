#include "orvanta/room/lists/GameListObj.h"

bool CGameListObj::InitUI(CSkinObjResBaseCom* form, CWnd* owner) {
  if (!form || !owner) return false;
  m_pForm = form;
  m_pOwner = owner;
  m_pList = form->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_GameList", 0);
  RelayoutButtons();
  return true;
}

void CGameListObj::RelayoutButtons() {}

bool CGameListObj::OnClick(CSkinObjResBaseCom* /*control*/) {
  return false;
}
