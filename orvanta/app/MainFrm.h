// The hidden main frame: the UI thread's mailbox for host records, network and HTTP notices and
// the three frame timers.
#pragma once

#include "orvanta/Net/NetConnector.h"
#include "platform/mfc/afx.h"

// It is also the sink of fatal connection errors: it tells the user over the room window.
class CMainFrame : public CFrameWnd, public INetServiceEvent {
 public:
  CMainFrame() = default;

  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSetFocus(CWnd* oldWnd) override;
  BOOL OnCopyData(CWnd* sender, COPYDATASTRUCT* data) override;
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

  void OnFatalError(const CString& text) override;

  LRESULT OnNetDataQueued(WPARAM wParam, LPARAM lParam);
  LRESULT OnObserverNotify(WPARAM wParam, LPARAM lParam);
  LRESULT OnNetHeartbeat(WPARAM wParam, LPARAM lParam);
  LRESULT OnNetConnectionLost(WPARAM wParam, LPARAM lParam);
  LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
};
