// The pop-up of preset gift quantities above the gift panel's quantity combo: choosing a row writes
// its number into the combo; Esc or a click elsewhere closes it.
#pragma once

#include "common/PembaBaseWnd.h"

class CSceneNumSelectWnd : public CPembaBaseWnd {
 public:
  CSceneNumSelectWnd();

  // Creates the window over `owner` on first use (a tool window), then fills and shows it at
  // `screen`.
  void CreateAndShowUI(CWnd* owner, const RECT& screen);
  // Rebuilds the seven rows and shows the window at `screen`.
  void FillAndShow(const RECT& screen);
  // The first selected row's number goes to the gift panel; nothing without a selection.
  void OnSelect();

  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  CSKLVQListCtrlCom* GetList() const { return m_pList; }

 private:
  CSKLVQListCtrlCom* m_pList = nullptr;
};
