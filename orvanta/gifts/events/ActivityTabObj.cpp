#include "orvanta/gifts/events/ActivityTabObj.h"

bool CActivityTabObj::Init(CSkinObjResBaseCom* form, CWnd* owner) {
  if (!form || !owner) return false;
  m_pForm = form;
  m_pOwner = owner;
  m_pTab = dynamic_cast<CSKLTabCtrlCom*>(form->GetObjectByCaption(SKL_TYPE_TAB, u"TabCtrl_Activity", 0));
  if (m_pTab) {
    m_hairyCrab.Init(m_pTab->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_HairyCrab", 0), owner);
    m_placer.SetAnchor(m_pTab->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_ActivityCommon", 0), owner);
  }
  return true;
}

bool CActivityTabObj::OnButtonClick(CSkinObjResBaseCom* /*control*/) {
  return false;
}

void CActivityTabObj::SetTabItem(uint32_t /*id*/, uint32_t /*visible*/, const CString& /*caption*/) {}

void CActivityTabObj::HideCommonActivity() {}

void CActivityTabObj::ShowCommonActivity(HWND /*window*/) {}
