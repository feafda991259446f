// Keeps the host's activity window over its page of the activity tab while the room moves.
#pragma once

#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CActivityWndPlacer {
 public:
  // The page the window covers and the room whose client coordinates its rectangle uses.
  void SetAnchor(CSkinObjResBaseCom* anchor, CWnd* owner);
  void Attach(HWND window);
  void Reposition();

  HWND GetWindow() const { return m_hWindow; }

 private:
  // Moves the window over the anchor with `flags`; false when there is nothing to place.
  bool Place(UINT flags, int* x, int* y) const;
  CSkinObjResBaseCom* m_pAnchor = nullptr;
  CWnd* m_pOwner = nullptr;
  HWND m_hWindow = nullptr;
};
