// Keeps the host's activity window over its page of the activity tab while the room moves. Only a
// window of the host's own process is ever moved or shown, checked at every placement.
#pragma once

#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CActivityWndPlacer {
 public:
  // The page the window covers and the room whose client coordinates its rectangle uses.
  void SetAnchor(CSkinObjResBaseCom* anchor, CWnd* owner);
  // Takes the host's window (a window of another process is refused) and places it over the page.
  void Attach(HWND window);
  void Reposition();
  // Shows or hides the remembered window while it is still the host's.
  void Show(int command);

  HWND GetWindow() const { return m_hWindow; }

 private:
  // Moves the window over the anchor with `flags`; false when there is nothing to place.
  bool Place(UINT flags, int* x, int* y) const;
  CSkinObjResBaseCom* m_pAnchor = nullptr;
  CWnd* m_pOwner = nullptr;
  HWND m_hWindow = nullptr;
};

// Whether `window` is a live window of the host's process.
bool IsHostWindow(HWND window);
