#include "orvanta/room/lists/ADShowObj.h"

int CADShowObj::InitUI(CSkinObjResBaseCom* root, CWnd* owner) {
  if (!root || !owner) return 0;
  m_pRoot = root;
  m_pOwner = owner;
  m_pPicture = root->GetObjectByCaption(SKL_TYPE_FREEDRAW, u"SKLFreeDrawCtrl_ADShow", 0);
  return 1;
}

int CADShowObj::OnTimer(UINT /*id*/) {
  return 0;
}

int CADShowObj::OnClick(CSkinObjResBaseCom* /*control*/) {
  return 0;
}

int CADShowObj::OnFreeDraw(const SKLFreeDrawInfo* /*info*/) {
  return 0;
}
