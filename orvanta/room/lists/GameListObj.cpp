/*
 * Shows a centred row of game buttons and reports clicks to the host. The table kGames drives it:
 * InitUI looks for a button for each table row, RelayoutButtons shows those whose activity switch
 * is open and closes the gaps, and OnClick uses the clicked button's type to find its host code.
 */
#include "orvanta/room/lists/GameListObj.h"

#include <iterator>

#include "orvanta/app/host/ActivitySwitch.h"
#include "orvanta/app/host/HostLink.h"

namespace {

constexpr LONG kButtonPitch = 35;

// The numbers are independent: type 7 has host code 13 but type 8 has 23, and type 5 stands before
// type 4, so none can be computed from another or from the position.
struct GameKind {
  uint32_t type;
  const char16_t* caption;
  int activitySwitch;
  uint32_t hostCode;
};

// In the order the buttons stand in the row.
constexpr GameKind kGames[] = {
    {1, u"Button_Entry1", 6, 7},  {2, u"Button_Entry2", 1, 8},   {3, u"Button_Entry3", 5, 9},
    {5, u"Button_Entry5", 2, 11}, {4, u"Button_Entry4", 3, 10},  {6, u"Button_Entry6", 4, 12},
    {7, u"Button_Entry7", 7, 13}, {8, u"Button_Entry8", 17, 23}, {9, u"Button_Entry9", 18, 24},
};

const GameKind* KindOf(uint32_t type) {
  for (const GameKind& kind : kGames)
    if (kind.type == type) return &kind;
  return nullptr;
}

}  // namespace

LONG GameRowLeft(LONG left, LONG right, size_t count) {
  // Four buttons in a form from 0 to 200 leave 200 - 140 + 4 = 64, so the row starts at 32; nine
  // leave -111 and start at 0.
  const uint32_t span = static_cast<uint32_t>(right - kButtonPitch * static_cast<LONG>(count) - left + 4);
  // The halving is unsigned: a row wider than the form would land far off, so it starts at the left.
  if (static_cast<int32_t>(span) < 0) return left;
  return left + static_cast<LONG>(span / 2);
}

bool CGameListObj::InitUI(CSkinObjResBaseCom* form, CWnd* owner) {
  if (!form || !owner) return false;
  m_pForm = form;
  m_pOwner = owner;
  m_pList = form->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_GameList", 0);
  m_entries.clear();
  if (m_pList) {
    // Only buttons that were found become entries, which lets RelayoutButtons use entry.button
    // without a null check.
    for (const GameKind& kind : kGames)
      if (CSkinObjResBaseCom* button = m_pList->GetObjectByCaption(SKL_TYPE_BUTTON, kind.caption, 0))
        m_entries.push_back(GameListEntry{kind.type, button, 0});
  }
  RelayoutButtons();
  return true;
}

void CGameListObj::RelayoutButtons() {
  if (!m_pList) return;
  const CActivitySwitch* switches = CActivitySwitch::GetInstance();
  std::vector<CSkinObjResBaseCom*> shown;
  for (const GameListEntry& entry : m_entries) {
    const GameKind* kind = KindOf(entry.type);
    // Without the switch object every button is hidden. The switches are read only here, so a
    // change shows at the next call.
    const bool visible = kind && switches && switches->IsOpen(kind->activitySwitch);
    entry.button->SetVisible2(visible ? TRUE : FALSE, FALSE, 0);
    if (visible) shown.push_back(entry.button);
  }
  const RECT list = m_pList->GetRect();
  LONG x = GameRowLeft(list.left, list.right, shown.size());
  for (CSkinObjResBaseCom* button : shown) {
    RECT r = button->GetRect();
    const LONG width = r.right - r.left;
    r.left = x;
    r.right = x + width;
    button->SetRect(r, nullptr, FALSE);
    // Steps by the pitch, not the button's width, to match the span GameRowLeft counted.
    x += kButtonPitch;
  }
  m_pList->Invalidate();
}

bool CGameListObj::OnClick(CSkinObjResBaseCom* control) {
  if (!control) return false;
  for (const GameListEntry& entry : m_entries) {
    if (entry.button != control) continue;
    if (const GameKind* kind = KindOf(entry.type)) SendHostCode(kind->hostCode, 0);
    return true;
  }
  return false;
}
