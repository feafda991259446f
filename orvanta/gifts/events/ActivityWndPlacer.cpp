#include "orvanta/gifts/events/ActivityWndPlacer.h"

void CActivityWndPlacer::SetAnchor(CSkinObjResBaseCom* anchor, CWnd* owner) {
  m_pAnchor = anchor;
  m_pOwner = owner;
}

void CActivityWndPlacer::Attach(HWND window) {
  m_hWindow = window;
}

void CActivityWndPlacer::Reposition() {}
