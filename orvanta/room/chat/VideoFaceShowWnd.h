// The emoticon pop-up: a grid of emoticons that go into the rich edit it was opened for.
#pragma once

#include "common/PembaBaseWnd.h"

class CVideoFaceShowWnd : public CPembaBaseWnd {
 public:
  // The owner given here is not used; CreateAndShowUI names it.
  explicit CVideoFaceShowWnd(CWnd* unused = nullptr);

  // Makes the pop-up over `owner` on first use and shows it at `anchor`, the input it fills.
  void CreateAndShowUI(CWnd* owner, CSkinObjResBaseCom* anchor);
  void HideThirdTab();
};
