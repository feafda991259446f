/*
 * Keeps a row of item buttons in a skin page: it clones them, sorts them, shows seven at a time
 * and marks the selected one. Init binds the page's controls and has to come first. Building needs
 * CanBuild beforehand, since AddItem uses the panel's template unchecked, and ShowPage afterwards,
 * since new buttons start hidden. The items are kept under their buttons, so their order comes
 * from sorting on each use; m_firstShown is an index into that order, which paging moves and
 * ShowPage applies.
 */
#include "orvanta/gifts/panel/ItemListObj.h"

#include <algorithm>
#include <cstdio>

#include "common/SkinContext.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/gifts/panel/PresentPanelObj.h"
#include "platform/win/window.h"

// The short form rounds down: 999999 is shown in full, 1000000 gives "100w+" and 1239999 gives
// "123w+".
CString FormatItemCount(uint32_t count) {
  char text[32];
  if (count < 1000000)
    std::snprintf(text, sizeof text, "%u", count);
  else
    std::snprintf(text, sizeof text, "%uw+", count / 10000);
  return CString(text);
}

void SetItemHighlight(CSKLButtonCom* button, bool on) {
  CSKLRes* skin = GetSkinContext().skin;
  CSKLImageCom* hot = skin ? skin->Image(u"VideoLive_Prop.Hot") : nullptr;
  if (!button || !hot) return;
  // Only the normal and disabled states follow `on`. Pressed and hot carry the image either way,
  // so an unselected item still lights up under the mouse.
  button->SetGraphicsImage(SKL_STATE_NORMAL, on ? hot : nullptr);
  button->SetGraphicsImage(SKL_STATE_PRESSED, hot);
  button->SetGraphicsImage(SKL_STATE_HOT, hot);
  button->SetGraphicsImage(SKL_STATE_DISABLED, on ? hot : nullptr);
  button->Invalidate();
}

RECT ItemScreenRect(CWnd* room, const CSkinObjResBaseCom* object) {
  // A null object gives an empty rectangle, which then lands on the client area's origin. Without
  // a room window the coordinates stay unconverted.
  RECT r = object ? object->GetRect() : RECT{};
  if (room && room->GetSafeHwnd()) room->ClientToScreen(&r);
  return r;
}

void PlaceTipAbove(CWnd* tip, const RECT& item) {
  if (!tip || !tip->GetSafeHwnd()) return;
  RECT mine{};
  tip->GetWindowRect(&mine);
  const int w = mine.right - mine.left, h = mine.bottom - mine.top;
  // Half the difference in width goes to each side: a tip 200 wide over an item 45 wide at 100
  // starts at 100 - 77 = 23.
  const int left = item.left - (w - (item.right - item.left)) / 2;
  tip->SetWindowPos(nullptr, left, item.top - h, w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

int CItemListObj::Init(CSkinObjResBaseCom* page, CWnd* room) {
  if (!page || !room) return 0;
  m_pPage = page;
  m_pRoom = room;
  m_pContainer = page->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_SceneList", 0);
  m_pLeft = page->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Left", 0);
  m_pRight = page->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Right", 0);
  return 1;
}

uint32_t CItemListObj::FindItemByControl(CSkinObjResBaseCom* control) const {
  // 0 doubles as "not an item", for a null control too.
  auto it = control ? m_items.find(control) : m_items.end();
  return it == m_items.end() ? 0 : it->second.id;
}

CSKLButtonCom* CItemListObj::FindButton(uint32_t id) const {
  const SceneListItem* item = FindItem(id);
  return item ? item->button : nullptr;
}

const SceneListItem* CItemListObj::FindItem(uint32_t id) const {
  // The map is keyed by button, so finding an id means walking through it.
  for (const auto& [button, item] : m_items)
    if (item.id == id) return &item;
  return nullptr;
}

std::vector<const SceneListItem*> CItemListObj::Sorted() const {
  std::vector<const SceneListItem*> sorted;
  for (const auto& entry : m_items) sorted.push_back(&entry.second);
  const bool ascending = m_bAscending;
  std::sort(sorted.begin(), sorted.end(), [ascending](const SceneListItem* a, const SceneListItem* b) {
    // Equal keys fall back to the lower id in both directions. Without that their order would hang
    // on the button addresses that key the map.
    if (a->sortKey != b->sortKey) return ascending ? a->sortKey < b->sortKey : a->sortKey > b->sortKey;
    return a->id < b->id;
  });
  return sorted;
}

std::vector<uint32_t> CItemListObj::ShownOrder() const {
  std::vector<uint32_t> ids;
  for (const SceneListItem* item : Sorted()) ids.push_back(item->id);
  return ids;
}

void CItemListObj::ShowPage() {
  const std::vector<const SceneListItem*> sorted = Sorted();
  const uint32_t count = static_cast<uint32_t>(sorted.size());
  // After the list shrinks, the start is pulled back so the page stays full: with 10 items a start
  // of 7 becomes 3. The first test keeps the unsigned subtraction from wrapping.
  if (count >= kItemsPerPage && m_firstShown > count - kItemsPerPage) m_firstShown = count - kItemsPerPage;
  const RECT box = m_pContainer ? m_pContainer->GetRect() : RECT{};
  for (uint32_t i = 0; i < count; ++i) {
    CSKLButtonCom* button = sorted[i]->button;
    const bool shown = i >= m_firstShown && i < m_firstShown + kItemsPerPage;
    if (shown) {
      // Slots are 49 apart and begin 2 in from the edge, so the third item on the page starts at 2
      // * 49 + 2 = 100.
      const int left = box.left + static_cast<int>(i - m_firstShown) * kItemPitch + 2;
      button->SetRect(RECT{left, box.top, left + kItemIconSize, box.bottom}, nullptr, FALSE);
    }
    button->SetVisible2(shown ? TRUE : FALSE, FALSE, 0);
  }
  if (m_pPage) m_pPage->DirectDraw();
}

bool CItemListObj::CanBuild() const {
  return LiveRoomWindow() && m_pRoom && m_pContainer && m_pPanel && m_pPanel->GetDefaultSceneButton();
}

void CItemListObj::RemoveItems() {
  // The selected pointer and the map refer to the container's buttons, so they are emptied before
  // those are removed. The selected id and the first shown index stay as they were.
  m_pSelectedButton = nullptr;
  m_items.clear();
  if (m_pContainer) m_pContainer->RemoveAllSubObjects();
}

SceneListItem* CItemListObj::AddItem(uint32_t id, uint32_t sortKey, HBITMAP icon) {
  CSkinObjResBaseCom* clone = m_pPanel->GetDefaultSceneButton()->CopyObject(m_pContainer);
  auto* button = dynamic_cast<CSKLButtonCom*>(clone);
  if (!button) {
    // A clone that is no button already sits in the container and has to be taken out again. The
    // icon belongs to this call even when it fails, so the caller must not free it.
    if (clone) m_pContainer->RemoveSubObject(clone);
    DeleteObject(icon);
    return nullptr;
  }
  button->SetVisible2(FALSE, FALSE, 0);
  SceneListItem& item = m_items[button];
  item = SceneListItem{id, sortKey, button, button->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Number", 0),
                       button->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Up", 0)};
  button->SetBitmap(icon);
  return &item;
}

bool CItemListObj::PageBack() {
  if (m_firstShown == 0) return false;
  // With ten items, going back from 3 lands on 0 and does not wrap below it.
  m_firstShown = m_firstShown <= kItemsPerPage ? 0 : m_firstShown - kItemsPerPage;
  ShowPage();
  return true;
}

bool CItemListObj::PageOn() {
  const uint32_t count = static_cast<uint32_t>(m_items.size());
  // The limit is the last start that still fills a page: 3 for ten items, and 0 for seven or
  // fewer, where there is nothing to page.
  const uint32_t limit = count - std::min(count, kItemsPerPage);
  if (m_firstShown >= limit) return false;
  // The last page overlaps the one before instead of showing gaps: ten items go from 0 to 3, not
  // 7. The check above guarantees more than seven items, so the subtraction can't wrap.
  m_firstShown = std::min(m_firstShown + kItemsPerPage, count - kItemsPerPage);
  ShowPage();
  return true;
}

void CItemListObj::SwitchTab(int item) {
  // The page's direct parent has to be the tab control; otherwise nothing is switched.
  auto* tab = m_pPage ? dynamic_cast<CSKLTabCtrlCom*>(m_pPage->GetParent()) : nullptr;
  if (!tab) return;
  tab->SetCurSel(item, TRUE);
  tab->DirectDraw();
}

void CItemListObj::MoveHighlight(CSKLButtonCom* button) {
  // The old mark goes first, so choosing the same button again leaves it marked. A null button
  // just clears the selection.
  if (m_pSelectedButton) SetItemHighlight(m_pSelectedButton, false);
  SetItemHighlight(button, true);
  m_pSelectedButton = button;
}
