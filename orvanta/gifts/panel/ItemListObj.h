// What the gift panel's three lists share: item buttons cloned from the panel's "Btn_DefaultScene"
// into the page's "UIForm_SceneList", seven to a page, the selected look and the hovered item.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "orvanta/app/core/TimerManager.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CPresentPanelObj;

// One shown item; the list's map holds it under its button.
struct SceneListItem {
  uint32_t id = 0;       // gift id, or package id
  uint32_t sortKey = 0;  // the scene list's sort, or the package's nSort
  CSKLButtonCom* button = nullptr;
  CSkinObjResBaseCom* numberText = nullptr;  // "Static_Number", may be null
  CSkinObjResBaseCom* upMark = nullptr;      // "Static_Up", may be null
};

inline constexpr uint32_t kItemsPerPage = 7;
inline constexpr int kItemPitch = 49;
inline constexpr int kItemIconSize = 45;
inline constexpr int kHoverTimer = 1;
inline constexpr uint32_t kHoverDelayMs = 800;

// The count shown on an item: the decimal number below 1,000,000, else "%uw+" with count / 10000.
CString FormatItemCount(uint32_t count);
// The selected look: the skin image "VideoLive_Prop.Hot" behind the button in the states that
// show it; nothing without the image.
void SetItemHighlight(CSKLButtonCom* button, bool on);
// An object's rectangle in screen coordinates of the room window.
RECT ItemScreenRect(CWnd* room, const CSkinObjResBaseCom* object);
// Places a tip window centred directly above the item rectangle, keeping its size, and shows it
// without activating it.
void PlaceTipAbove(CWnd* tip, const RECT& item);

class CItemListObj : public ITimerCallBack {
 public:
  CItemListObj(const CItemListObj&) = delete;
  CItemListObj& operator=(const CItemListObj&) = delete;

  // The page form and the room; 0 when either is missing, else 1. Binds "UIForm_SceneList",
  // "Button_Left" and "Button_Right" inside the page.
  int Init(CSkinObjResBaseCom* page, CWnd* room);
  void SetPanel(CPresentPanelObj* panel) { m_pPanel = panel; }

  // The id of an item button, 0 when the control is not one.
  uint32_t FindItemByControl(CSkinObjResBaseCom* control) const;
  CSKLButtonCom* FindButton(uint32_t id) const;
  // Lays out the page that starts at the first shown item.
  void ShowPage();

  void SetHoveredId(uint32_t id) { m_hoveredId = id; }
  uint32_t GetHoveredId() const { return m_hoveredId; }
  uint32_t GetSelectedId() const { return m_selectedId; }
  CSKLButtonCom* GetSelectedButton() const { return m_pSelectedButton; }
  uint32_t GetFirstShown() const { return m_firstShown; }
  size_t GetItemCount() const { return m_items.size(); }
  // The ids in the order they are shown.
  std::vector<uint32_t> ShownOrder() const;
  const SceneListItem* FindItem(uint32_t id) const;
  CSkinObjResBaseCom* GetPage() const { return m_pPage; }
  CSkinObjResBaseCom* GetLeftButton() const { return m_pLeft; }
  CSkinObjResBaseCom* GetRightButton() const { return m_pRight; }

 protected:
  explicit CItemListObj(bool ascending) : m_bAscending(ascending) {}
  ~CItemListObj() override = default;

  // The room window lives, the container is bound and the panel has its item template.
  bool CanBuild() const;
  // Forgets the selected button and every item, removing their buttons.
  void RemoveItems();
  // Clones the template into the container, hidden, with the icon as its bitmap; null (the icon
  // freed) when no clone can be made.
  SceneListItem* AddItem(uint32_t id, uint32_t sortKey, HBITMAP icon);
  // Paging one page back; false at the first page.
  bool PageBack();
  // Paging one page on; false on the last page or with one page only.
  bool PageOn();
  // The tab control holding the page switches to `item`.
  void SwitchTab(int item);
  // Moves the selected look to `button`.
  void MoveHighlight(CSKLButtonCom* button);

  CSkinObjResBaseCom* m_pPage = nullptr;
  CWnd* m_pRoom = nullptr;
  CPresentPanelObj* m_pPanel = nullptr;
  CSkinObjResBaseCom* m_pContainer = nullptr;
  CSkinObjResBaseCom* m_pLeft = nullptr;
  CSkinObjResBaseCom* m_pRight = nullptr;
  std::map<CSkinObjResBaseCom*, SceneListItem> m_items;
  uint32_t m_firstShown = 0;
  uint32_t m_selectedId = 0;
  CSKLButtonCom* m_pSelectedButton = nullptr;
  uint32_t m_hoveredId = 0;

 private:
  std::vector<const SceneListItem*> Sorted() const;
  bool m_bAscending;
};
