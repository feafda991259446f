/*
 * Shows the gifts of one tab and lets the user pick one. The items and their marks come from the
 * installed gift source, with stored images as icons; without a source the list stays empty.
 * Selection happens here, but quantity and sending belong to the panel. When the tab has timed
 * gifts, a finished build arms a timer whose firing builds the list again, so the list follows
 * their times.
 */
#include "orvanta/gifts/panel/SceneListObj.h"

#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/app/res/ResImagePath.h"
#include "orvanta/gifts/panel/PackageCatalogue.h"
#include "orvanta/gifts/panel/PresentPanelObj.h"
#include "orvanta/gifts/panel/SceneGiftSource.h"

namespace {

constexpr int kIconType = 101;
constexpr uint32_t kPointsCardGift = 151;
constexpr uint32_t kSingleGift = 93;

}  // namespace

CSceneListObj::~CSceneListObj() {
  m_tips.Close();
}

void CSceneListObj::BuildList() {
  if (!CanBuild()) return;
  // The selection is not kept: a present click after a rebuild finds gift 0 until an item is
  // picked again.
  m_selectedId = 0;
  RemoveItems();
  const ISceneGiftSource* source = GetSceneGiftSource();
  CRcDbManager* store = GetRcDbManager();
  if (source && store) {
    for (const SceneGiftEntry& gift : source->AvailableGifts(m_tab)) {
      HBITMAP icon = nullptr;
      store->GetBitmap(&icon, kItemIconSize, kItemIconSize,
                       GetResImagePath(kIconType, static_cast<uint16_t>(gift.id & 0xFFFF)));
      if (!icon) continue;
      SceneListItem* item = AddItem(gift.id, gift.sort, icon);
      // The points card is paid from the package, so its item shows the owned count.
      if (item && m_tab == 0 && gift.id == kPointsCardGift && item->numberText) {
        item->numberText->SetVisible2(TRUE, FALSE, 0);
        if (auto* number = dynamic_cast<CSKLStaticCom*>(item->numberText))
          number->SetText2(FormatItemCount(GetPackageCatalogue().GetCount(CPackageCatalogue::kPointsCard)));
      }
    }
  }
  ShowPage();
  UpdateUpMarks();
  if (source && source->HasTimedGift(m_tab))
    if (CTimerManager* timers = CTimerManager::GetInstance())
      timers->SetTimer(this, kRebuildTimer, kRebuildMs, 1);
}

void CSceneListObj::UpdateUpMarks() {
  const ISceneGiftSource* source = GetSceneGiftSource();
  for (auto& [button, item] : m_items) {
    if (!item.upMark) continue;
    const bool marked = source && source->CurrentWindowValue(item.id) != 0;
    item.upMark->SetVisible2(marked ? TRUE : FALSE, TRUE, 0);
  }
}

int CSceneListObj::OnButtonClick(CSkinObjResBaseCom* control) {
  if (!control) return 0;
  if (control == m_pLeft) {
    // On the first page of tab 0 there is nowhere to go back to, but the click still counts as
    // taken.
    if (!PageBack() && m_tab > 0) SwitchTab(static_cast<int>(m_tab) - 1);
    return 1;
  }
  if (control == m_pRight) {
    // After the last page the next tab follows: 0 leads to 1, and 1 to the package tab, 2.
    if (!PageOn()) SwitchTab(static_cast<int>(m_tab) + 1);
    return 1;
  }
  return SelectItem(control) ? 1 : 0;
}

bool CSceneListObj::SelectItem(CSkinObjResBaseCom* control) {
  if (!LiveRoomWindow() || !m_pPanel) return false;
  if (control && control == m_pSelectedButton) return true;
  const uint32_t id = FindItemByControl(control);
  if (id == 0) return false;
  MoveHighlight(m_items[control].button);
  if (id != m_selectedId) {
    m_pPanel->SetQuantity(1);
    // The panel refuses fewer than 100 points cards, so 100 is the starting quantity.
    if (m_tab == 0 && id == kPointsCardGift) m_pPanel->SetQuantity(100);
  }
  m_selectedId = id;
  if (CSkinObjResBaseCom* combo = m_pPanel->GetQuantityCombo()) {
    const ISceneGiftSource* source = GetSceneGiftSource();
    // Gift 93 keeps the combo disabled whatever the source says, and so does a missing source.
    const bool countable = id != kSingleGift && source && source->CanSelectCount(id);
    combo->EnableObject(countable ? TRUE : FALSE, TRUE);
  }
  HideTips();
  m_pPanel->ClearOtherSelections();
  return true;
}

// Stops a tip still waiting on the timer as well as one already shown.
void CSceneListObj::HideTips() {
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, kHoverTimer);
  m_tips.Close();
}

void CSceneListObj::ClearSelection() {
  if (m_pSelectedButton) SetItemHighlight(m_pSelectedButton, false);
  m_pSelectedButton = nullptr;
  m_selectedId = 0;
}

int CSceneListObj::OnTimer(UINT id) {
  CTimerManager* timers = CTimerManager::GetInstance();
  if (id == kHoverTimer) {
    if (timers) timers->KillTimer(this, kHoverTimer);
    if (CSKLButtonCom* button = FindButton(m_hoveredId); button && m_pRoom && LiveRoomWindow())
      m_tips.ShowAt(m_pRoom, m_hoveredId, ItemScreenRect(m_pRoom, button));
  } else if (id == kRebuildTimer) {
    if (timers) timers->KillTimer(this, kRebuildTimer);
    BuildList();
  }
  return 1;
}

// Returns true for a listed item even when no panel is live or SendPresent refuses the gift.
bool SendOneSceneForControl(CSceneListObj& list, CSkinObjResBaseCom* control) {
  const uint32_t id = list.FindItemByControl(control);
  if (id == 0) return false;
  if (LiveRoomWindow())
    if (CPresentPanelObj* panel = GetLivePresentPanel()) panel->SendPresent(id, 1);
  return true;
}
