/*
 * Lists the owned packages as icon buttons with their counts and sends them as gifts paid from the
 * package. The buttons are rebuilt from the package catalogue, while the selection is remembered
 * by package id so that it can outlive them. A count change either rewrites one number or asks for
 * a rebuild, which waits while a batch is open. A click selects an item and leaves the quantity
 * and the other lists' selections to the panel; sending checks guest, package, stock and performer
 * first.
 */
#include "orvanta/gifts/panel/PackageUIObj.h"

#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/app/res/ResImagePath.h"
#include "orvanta/gifts/panel/PackageCatalogue.h"
#include "orvanta/gifts/panel/PresentBox.h"
#include "orvanta/gifts/panel/PresentPanelObj.h"
#include "orvanta/gifts/panel/PresentRequest.h"
#include "platform/skin/skl_menu.h"

namespace {

constexpr int kIconType = 300;
constexpr uint32_t kSendable[] = {42, 61, 62, 70};

void ShowCount(CSkinObjResBaseCom* numberText, uint32_t count) {
  if (!numberText) return;
  numberText->SetVisible2(TRUE, TRUE, 0);
  if (auto* number = dynamic_cast<CSKLStaticCom*>(numberText)) number->SetText2(FormatItemCount(count));
}

}  // namespace

CPackageUIObj::~CPackageUIObj() {
  m_tips.Close();
}

int CPackageUIObj::Init(CSkinObjResBaseCom* page, CWnd* room) {
  if (!CItemListObj::Init(page, room)) return 0;
  if (CSkinObjResBaseCom* tab = page->GetParent())
    m_pNewMark = tab->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_NewMsg", 0);
  if (m_pNewMark) m_pNewMark->SetVisible2(FALSE, TRUE, 0);
  return 1;
}

void CPackageUIObj::BuildList() {
  if (!CanBuild()) return;
  ++m_nBuilds;
  RemoveItems();
  CRcDbManager* store = GetRcDbManager();
  for (const auto& [id, package] : GetPackageCatalogue().Items()) {
    if (!package.loaded || package.count == 0 || !store) continue;
    HBITMAP icon = nullptr;
    // The image is picked by the low 16 bits of the id: 65578 would load image 42. A package whose
    // image cannot be loaded gets no button.
    store->GetBitmap(&icon, kItemIconSize, kItemIconSize,
                     GetResImagePath(kIconType, static_cast<uint16_t>(id & 0xFFFF)));
    if (!icon) continue;
    if (SceneListItem* item = AddItem(id, static_cast<uint32_t>(package.nSort), icon))
      ShowCount(item->numberText, package.count);
  }
  ShowPage();
  // The old buttons are gone, so the selection is found again by id. A package no longer listed,
  // for example because its count fell to 0, resets the id to 0.
  CSKLButtonCom* selected = m_selectedId ? FindButton(m_selectedId) : nullptr;
  if (selected) {
    SetItemHighlight(selected, true);
    m_pSelectedButton = selected;
  } else {
    m_selectedId = 0;
  }
}

void CPackageUIObj::EndCountChanges() {
  // Cleared even when no rebuild is due, so later single changes rebuild at once again.
  m_bDeferRebuild = false;
  if (!m_bRebuildDue) return;
  m_bRebuildDue = false;
  BuildList();
}

void CPackageUIObj::RebuildForCounts() {
  if (m_bDeferRebuild)
    m_bRebuildDue = true;
  else
    BuildList();
}

// A listed package going from 3 to 2 has its number rewritten; going to 0, or from 0 to 5, needs a
// rebuild because a button goes or comes. The rebuild reads the catalogue and not `count`, so the
// catalogue must hold the new count before this call.
void CPackageUIObj::OnPackageCountChanged(uint32_t packageId, uint32_t count, bool markNew) {
  if (count == 0) {
    RebuildForCounts();
    return;
  }
  if (markNew && m_pNewMark) m_pNewMark->SetVisible2(TRUE, TRUE, 0);
  const SceneListItem* item = FindItem(packageId);
  if (item && item->numberText) {
    ShowCount(item->numberText, count);
    return;
  }
  RebuildForCounts();
}

int CPackageUIObj::OnButtonClick(CSkinObjResBaseCom* control) {
  if (!control) return 0;
  if (control == m_pLeft) {
    if (!PageBack()) SwitchTab(1);
    return 1;
  }
  if (control == m_pRight) {
    PageOn();  // the package tab is the last one
    return 1;
  }
  return SelectItem(control) ? 1 : 0;
}

bool CPackageUIObj::SelectItem(CSkinObjResBaseCom* control) {
  if (!LiveRoomWindow() || !m_pPanel) return false;
  if (control == m_pSelectedButton) return true;
  const uint32_t id = FindItemByControl(control);
  if (id == 0) return false;
  MoveHighlight(m_items[control].button);
  // A change of package starts again at 1; the same package keeps the quantity already entered.
  if (id != m_selectedId) m_pPanel->SetQuantity(1);
  m_selectedId = id;
  if (CSkinObjResBaseCom* combo = m_pPanel->GetQuantityCombo())
    combo->EnableObject(GetPackageCatalogue().GetCanSelectNum(id) != 0 ? TRUE : FALSE, TRUE);
  HideTips();
  m_pPanel->ClearOtherSelections();
  return true;
}

void CPackageUIObj::HideTips() {
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, kHoverTimer);
  m_tips.Close();
}

void CPackageUIObj::ClearSelection() {
  if (m_pSelectedButton) SetItemHighlight(m_pSelectedButton, false);
  m_pSelectedButton = nullptr;
  m_selectedId = 0;
}

// `count` must not be 0: it is not checked here, and the callers pass 1 or a quantity they have
// checked.
void CPackageUIObj::SendFromPackage(uint32_t packageId, uint32_t count) {
  const CMainCharacter* me = CMainCharacter::GetInstance();
  if (me && me->m_bGuest) {
    RoomServices().AppendGuestLoginTip(u"游客不可赠送礼物，请");
    return;
  }
  if (packageId == 0) {
    if (!m_items.empty() && m_pRoom && m_pPage)
      CBubbleTipsWnd::ShowBubbleTips(m_pRoom->GetSafeHwnd(), m_pPage, u"请选择包裹。");
    return;
  }
  bool sendable = false;
  for (uint32_t id : kSendable) sendable = sendable || id == packageId;
  if (!sendable) return;
  const uint32_t owned = GetPackageCatalogue().GetCount(packageId);
  if (owned == 0) {
    ShowPresentBox(u"赠送失败，当前包裹已用完。");
    return;
  }
  // Asking for 10 with 3 owned sends 3.
  if (count > owned) count = owned;
  const uint32_t performer = CurrentPerformerId();
  if (performer == 0) {
    ShowPresentBox(u"对不起，当前没有主播在麦上，无法送礼物！");
    return;
  }
  if (performer == OwnUserId()) {
    ShowPresentBox(u"对不起，不能给自己送礼物！");
    return;
  }
  SendPresentRequest(packageId, count, KChannelMsg::ePayMode_FreePackage);
}

int CPackageUIObj::OnTimer(UINT id) {
  if (id != kHoverTimer) return 1;
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, kHoverTimer);
  // Looked up by id when the timer fires, since a rebuild may have replaced the button during the
  // delay.
  if (CSKLButtonCom* button = FindButton(m_hoveredId); button && m_pRoom && LiveRoomWindow())
    m_tips.ShowAt(m_pRoom, m_hoveredId, ItemScreenRect(m_pRoom, button));
  return 1;
}

// Returns 1 for a listed item even when SendFromPackage refuses to send.
int SendOnePackageForControl(CPackageUIObj& list, CSkinObjResBaseCom* control) {
  const uint32_t id = list.FindItemByControl(control);
  if (id == 0) return 0;
  list.SendFromPackage(id, 1);
  return 1;
}
