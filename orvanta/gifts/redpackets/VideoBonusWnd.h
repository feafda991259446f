// The red-packet chooser: an ordinary or a fans packet, then the send window.
#pragma once

#include "common/PembaBaseWnd.h"

class CVideoBonusWnd : public CPembaBaseWnd {
 public:
  explicit CVideoBonusWnd(CWnd* owner);

  void UpdatePosition();
};

extern CVideoBonusWnd* g_pVideoBonusWnd;

void ShowVideoBonusWnd(CWnd* owner);
