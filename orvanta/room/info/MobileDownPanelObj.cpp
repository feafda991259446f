/*
 * Binds the two download buttons of the panel and opens the page configured for the one that was
 * clicked.
 */
#include "orvanta/room/info/MobileDownPanelObj.h"

#include "orvanta/app/core/Helpers.h"
#include "orvanta/app/core/SetupConfig.h"

bool CMobileDownPanelObj::InitUI(CSkinObjResBaseCom* form, CWnd* owner) {
  if (!form || !owner) return false;
  m_pForm = form;
  m_pOwner = owner;
  m_pIos = form->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_IOS", 0);
  m_pAndroid = form->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Android", 0);
  form->SetVisible2(TRUE, FALSE, 0);
  return true;
}

bool CMobileDownPanelObj::OnClick(CSkinObjResBaseCom* control) {
  // A button that was not found stays null and cannot match, because a null control is refused
  // first.
  if (!control || (control != m_pIos && control != m_pAndroid)) return false;
  if (const CSetupConfig* config = GetSetupConfig())
    OpenUrl(control == m_pAndroid ? config->AndroidDownUrl : config->IOSDownUrl);
  return true;
}
