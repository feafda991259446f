#include "orvanta/gifts/panel/PackageUIObj.h"

int CPackageUIObj::Init(CSkinObjResBaseCom* page, CWnd* room) {
  if (!page || !room) return 0;
  m_pPage = page;
  m_pRoom = room;
  if (CSkinObjResBaseCom* tab = page->GetParent())
    m_pNewMark = tab->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_NewMsg", 0);
  return 1;
}

void CPackageUIObj::BuildList() {}

void CPackageUIObj::OnPackageCountChanged(uint32_t /*packageId*/, uint32_t /*count*/, bool /*markNew*/) {}

int CPackageUIObj::OnButtonClick(CSkinObjResBaseCom* /*control*/) {
  return 0;
}

uint32_t CPackageUIObj::FindItemByControl(CSkinObjResBaseCom* /*control*/) const {
  return 0;
}

void CPackageUIObj::HideTips() {}

void CPackageUIObj::SendFromPackage(uint32_t /*packageId*/, uint32_t /*count*/) {}

int CPackageUIObj::OnTimer(UINT /*id*/) {
  return 0;
}

int SendOnePackageForControl(CPackageUIObj& list, CSkinObjResBaseCom* control) {
  return list.FindItemByControl(control) != 0 ? 1 : 0;
}
