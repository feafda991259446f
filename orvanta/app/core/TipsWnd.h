// Two small skinned pop-ups on the software timers: a notice that closes itself after a delay, and
// the tip a guest gets when something needs an account.
#pragma once

#include "common/PembaBaseWnd.h"
#include "orvanta/app/core/TimerManager.h"

class CSysMsgTipsWnd : public CPembaBaseWnd, public ITimerCallBack {
 public:
  // Made with new; its creator calls Create and shows it, and deletes it when Create fails.
  CSysMsgTipsWnd(CWnd* owner, const CString& text, uint32_t delayMs);

  int OnCreate(LPCREATESTRUCT cs) override;
  int OnTimer(UINT id) override;
  using CWnd::OnTimer;
  void PostNcDestroy() override;  // deletes itself

  CSKLStaticCom* m_pTipsText = nullptr;
  CString m_strText;
  uint32_t m_dwDelay;
};

class CGuestAccountTipsWnd : public CPembaBaseWnd, public ITimerCallBack {
 public:
  explicit CGuestAccountTipsWnd(CWnd* owner);

  int OnCreate(LPCREATESTRUCT cs) override;
  int OnTimer(UINT id) override;
  using CWnd::OnTimer;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnSklClick(WPARAM wParam, LPARAM lParam);
  void PostNcDestroy() override;  // deletes the one instance and forgets it

  CSkinObjResBaseCom* m_pBtnOk = nullptr;
  CSkinObjResBaseCom* m_pBtnSignIn = nullptr;
  CSkinObjResBaseCom* m_pBtnRegister = nullptr;
  RECT m_rcAnchor{};
};

// The one guest tip, or null.
extern CGuestAccountTipsWnd* g_pGuestAccountTips;

// Shows the guest tip above `anchor`, a control of a form of `owner`.
void ShowGuestAccountTips(CWnd* owner, CSkinObjResBaseCom* anchor);
void HideTipsWnd(CGuestAccountTipsWnd* tips);
