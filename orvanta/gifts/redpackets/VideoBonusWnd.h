// The red-packet chooser: an ordinary or a fans packet, then the send window.
#pragma once

#include "common/PembaBaseWnd.h"

class CVideoBonusWnd : public CPembaBaseWnd {
 public:
  explicit CVideoBonusWnd(CWnd* owner);

  int OnCreate(LPCREATESTRUCT cs) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  void UpdatePosition();

  CSkinObjResBaseCom* GetFansButton() const { return m_pFans; }
  CSkinObjResBaseCom* GetNormalButton() const { return m_pNormal; }

 private:
  LRESULT OnSklClick(CSkinObjResBaseCom* control);

  CSkinObjResBaseCom* m_pClose = nullptr;   // "Btn_Close"
  CSkinObjResBaseCom* m_pFans = nullptr;    // "Btn_FansBonus"
  CSkinObjResBaseCom* m_pNormal = nullptr;  // "Btn_NormalBonus"
};

extern CVideoBonusWnd* g_pVideoBonusWnd;

void ShowVideoBonusWnd(CWnd* owner);
