/*
 * Drives the room's activity tabs: it binds them to the skin form, shows or hides single items,
 * and exchanges the common activity's state with the host. Init has to come first, since it finds
 * the tab control the other methods work on; without that control they skip the tab work. Changes
 * to item visibility end in UpdateNeighbour, which shows either the tab control or the mobile
 * panel, never both.
 */
#include "orvanta/gifts/events/ActivityTabObj.h"

#include "common/PembaBaseWnd.h"
#include "orvanta/app/core/Helpers.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/app/host/HostRecord.h"
#include "platform/skin/skl_lists.h"
#include "platform/win/win32.h"

bool CActivityTabObj::Init(CSkinObjResBaseCom* form, CWnd* owner) {
  if (!form || !owner) return false;
  m_pForm = form;
  m_pOwner = owner;
  m_hairyCrab.SetTabPanel(this);
  m_pTab = dynamic_cast<CSKLTabCtrlCom*>(form->GetObjectByCaption(SKL_TYPE_TAB, u"TabCtrl_Activity", 0));
  // A form without the tab control still counts as initialised, so later methods have to check
  // m_pTab themselves.
  if (!m_pTab) return true;
  m_pMemberTree = m_pTab->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_MemberTree", 0);
  if (CSkinObjResBaseCom* page = m_pTab->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_HairyCrab", 0))
    m_hairyCrab.Init(page, owner);
  if (CSkinObjResBaseCom* page = m_pTab->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_ActivityCommon", 0))
    m_placer.SetAnchor(page, owner);
  // Items start hidden and appear one by one through SetTabItem or ShowCommonActivity.
  for (int i = 0; i < m_pTab->GetItemCount(); ++i) m_pTab->SetItemVisible(i, FALSE);
  m_pTab->Invalidate();
  UpdateNeighbour();
  return true;
}

bool CActivityTabObj::OnButtonClick(CSkinObjResBaseCom* control) {
  // Without this check a null control would match a button getter that returns null, and the click
  // would be reported as handled.
  if (!control) return false;
  if (control == m_hairyCrab.GetKnowMoreButton()) {
    if (const CSetupConfig* config = GetSetupConfig()) OpenUrl(config->HairyCrabUrl);
    return true;
  }
  return control == m_hairyCrab.GetQuestionButton();
}

void CActivityTabObj::SetTabItem(uint32_t id, uint32_t visible, const CString& caption) {
  if (!m_pTab) return;
  const int index = m_pTab->FindItemById(static_cast<int>(id));
  if (index >= 0) {
    m_pTab->SetItemText(index, caption.GetString());
    // Only the low byte counts: 0x101 shows the item, 0x100 hides it.
    m_pTab->SetItemVisible(index, (visible & 0xFF) != 0 ? TRUE : FALSE);
    m_pTab->Invalidate();
  }
  if (id == kCommonItem) {
    // The common item ends up hidden whatever flag came with it; ShowCommonActivity is what makes
    // it visible.
    HideCommonActivity();
  } else if (id == kHairyCrabItem && m_pTab->GetCurSel() != 2) {
    // Index 2 is the page ShowCommonActivity selects, and an update of this item must not take the
    // selection away from it.
    m_pTab->SetCurSel(1);
  }
  UpdateNeighbour();
}

void CActivityTabObj::SendCommonActivityRequest(uint32_t performerId) {
  HostRecordWriter record(kHostCommonActivity);
  record.U32(performerId);
  SendToHost(record.data(), record.size());
}

void CActivityTabObj::HideCommonActivity() {
  if (!m_pTab) return;
  const int index = m_pTab->FindItemById(static_cast<int>(kCommonItem));
  // With no such item the method stops before the request, so the host isn't asked either.
  if (index < 0) return;
  m_pTab->SetItemVisible(index, FALSE);
  m_pTab->Invalidate();
  // The host's embedded window is the host's to hide: it answers the request below.
  SendCommonActivityRequest(CurrentPerformerId());
  UpdateNeighbour();
}

void CActivityTabObj::ShowCommonActivity(HWND window) {
  // With no performer nothing is shown; the host gets a request with id 0 instead, even when there
  // is no tab control.
  if (CurrentPerformerId() == 0) {
    SendCommonActivityRequest(0);
    return;
  }
  if (!m_pTab) return;
  const int index = m_pTab->FindItemById(static_cast<int>(kCommonItem));
  if (index >= 0) m_pTab->SetItemVisible(index, TRUE);
  m_pTab->Invalidate();
  m_pTab->SetCurSel(2);
  m_placer.Show(SW_SHOWNORMAL);
  m_placer.Attach(window);
  UpdateNeighbour();
}

void CActivityTabObj::UpdateNeighbour() {
  // This stays false without a tab control, so the mobile panel is shown in that case too.
  bool anyVisible = false;
  if (m_pTab)
    for (int i = 0; i < m_pTab->GetItemCount(); ++i) anyVisible = anyVisible || m_pTab->IsItemVisible(i);
  // Without a visible item the tab control would only cover the panel under it.
  if (m_pTab) m_pTab->SetVisible2(anyVisible ? TRUE : FALSE, TRUE, 0);
  // An owner of another window type casts to null, and the panel step is then skipped.
  auto* room = dynamic_cast<CPembaBaseWnd*>(m_pOwner);
  CSkinObjResBaseCom* mobile =
      room && room->m_pFgForm ? room->m_pFgForm->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_MobileDown", 0)
                              : nullptr;
  if (mobile) mobile->SetVisible2(anyVisible ? FALSE : TRUE, TRUE, 0);
}
