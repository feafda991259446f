#include "orvanta/gifts/panel/PresentPanelObj.h"

int CPresentPanelObj::Init(CSkinObjResBaseCom* root, CWnd* room) {
  if (!root || !room) return 0;
  m_pRoot = root;
  m_pRoom = room;
  m_pTab = dynamic_cast<CSKLTabCtrlCom*>(root->GetObjectByCaption(SKL_TYPE_TAB, u"TabCtrl_SceneProp", 0));
  if (m_pTab) {
    m_pTemplate = m_pTab->GetObjectByCaption(SKL_TYPE_BUTTON, u"Btn_DefaultScene", 0);
    m_normal.Init(m_pTab->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_Scene", 0), room);
    m_special.Init(m_pTab->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_SpecialScene", 0), room);
    m_package.Init(m_pTab->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_Package", 0), room);
  }
  return 1;
}

int CPresentPanelObj::OnButtonClick(CSkinObjResBaseCom* /*control*/) {
  return 0;
}

int CPresentPanelObj::OnMouseEnter(CSkinObjResBaseCom* /*control*/) {
  return 0;
}

int CPresentPanelObj::OnMouseLeave(CSkinObjResBaseCom* /*control*/) {
  return 0;
}

void CPresentPanelObj::UpdateBalance() {}

void CPresentPanelObj::SetQuantity(int /*count*/) {}

void CPresentPanelObj::ClearOtherSelections() {}

void CPresentPanelObj::SendPresent(uint32_t /*giftId*/, uint32_t /*count*/) {}

void CPresentPanelObj::OnReturnPresentItem(const KChannelMsg::ReturnPresentItemKChannel& /*message*/) {}
