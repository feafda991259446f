// The mobile-download pop-up under the top bar's mobile button.
#pragma once

#include "common/PembaBaseWnd.h"

class CMobileDownLoadWnd : public CPembaBaseWnd {
 public:
  explicit CMobileDownLoadWnd(CWnd* owner);
};

// The pop-up, or null while none is shown.
extern CMobileDownLoadWnd* g_pMobileDownLoadWnd;

// Makes the pop-up over `owner` and shows it under `anchor`.
void ShowMobileDownLoadWnd(CWnd* owner, CSkinObjResBaseCom* anchor);
