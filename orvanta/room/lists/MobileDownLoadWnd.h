// The mobile-download pop-up under the top bar's mobile button.
#pragma once

#include "common/PembaBaseWnd.h"

class CMobileDownLoadWnd : public CPembaBaseWnd {
 public:
  explicit CMobileDownLoadWnd(CWnd* owner);

  int OnCreate(LPCREATESTRUCT cs) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  // The download buttons open their pages; the close button ends the pop-up. Always 0.
  LRESULT OnSklClick(CSkinObjResBaseCom* control);

  CSkinObjResBaseCom* m_pIos = nullptr;      // "Button_iosDownload"
  CSkinObjResBaseCom* m_pAndroid = nullptr;  // "Button_AndroidDownload"

 private:
  // Set once the window is up: a window whose creation failed leaves the object for the next try.
  bool m_bWindowMade = false;
};

// The pop-up, or null while none is shown; it stays without a window when its window could not be made.
extern CMobileDownLoadWnd* g_pMobileDownLoadWnd;

// Makes the pop-up over `owner` and shows it under `anchor`.
void ShowMobileDownLoadWnd(CWnd* owner, CSkinObjResBaseCom* anchor);
