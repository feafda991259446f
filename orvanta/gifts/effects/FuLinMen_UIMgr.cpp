#include "orvanta/gifts/effects/FuLinMen_UIMgr.h"

void CFuLinMen_UIMgr::Init(CWnd* owner, CSkinObjResBaseCom* drawControl) {
  m_pOwner = owner;
  m_pDrawControl = drawControl;
}

void CFuLinMen_UIMgr::OnStatus(const FuLinMenStatusInfo& /*status*/) {}

int CFuLinMen_UIMgr::OnTimer(UINT /*id*/) {
  return 0;
}

int CFuLinMen_UIMgr::OnFreeDraw(const SKLFreeDrawInfo* /*info*/) {
  return 0;
}

int CFuLinMen_UIMgr::OnClick() {
  return 0;
}

void CFuLinMen_UIMgr::DeleteAnimation() {}
