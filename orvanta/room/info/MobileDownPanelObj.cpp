#include "orvanta/room/info/MobileDownPanelObj.h"

bool CMobileDownPanelObj::InitUI(CSkinObjResBaseCom* form, CWnd* owner) {
  if (!form || !owner) return false;
  m_pForm = form;
  m_pOwner = owner;
  m_pIos = form->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_IOS", 0);
  m_pAndroid = form->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Android", 0);
  return true;
}

bool CMobileDownPanelObj::OnClick(CSkinObjResBaseCom* /*control*/) {
  return false;
}
