// The game list under the public chat: one button per game the activity switches show.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

struct GameListEntry {
  uint32_t type = 0;  // 1-9
  CSkinObjResBaseCom* button = nullptr;
  uint32_t reserved = 0;
};

class CGameListObj {
 public:
  CGameListObj() = default;
  CGameListObj(const CGameListObj&) = delete;
  CGameListObj& operator=(const CGameListObj&) = delete;

  // The chat's "UIForm_GameBox" and the room; false when either is missing.
  bool InitUI(CSkinObjResBaseCom* form, CWnd* owner);
  // Shows the buttons whose switches are on, in a row.
  void RelayoutButtons();
  // True when the click was a game button.
  bool OnClick(CSkinObjResBaseCom* control);

  const std::vector<GameListEntry>& Entries() const { return m_entries; }

 private:
  CSkinObjResBaseCom* m_pForm = nullptr;
  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pList = nullptr;  // "UIForm_GameList"
  std::vector<GameListEntry> m_entries;
};

// The left edge of a row of `count` buttons 35 px apart centred between `left` and `right`; a form
// narrower than the row starts it at the form's left.
LONG GameRowLeft(LONG left, LONG right, size_t count);
