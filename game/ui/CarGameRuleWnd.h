// The rules, shown beside the race window's rule button while the mouse rests on it. The whole
// content is the skin form's; this only places, shows and hides it.
#pragma once

#include "common/PembaBaseWnd.h"

inline constexpr UINT_PTR RULEWND_TIMER_CHECK = 4;

class CCarGameRuleWnd : public CPembaWndBase {
 public:
  explicit CCarGameRuleWnd(CWnd* owner);
  ~CCarGameRuleWnd() override;

  void ShowAt(int x, int y);
  void RestartCloseTimer();

  // The pop-up's top-left for the rule button's bottom-right corner in screen coordinates: 5 px
  // right and down, and 230 px further left when there is room.
  static POINT PlaceFor(POINT buttonBottomRight);

  int OnCreate(LPCREATESTRUCT cs) override;
  void OnTimer(UINT_PTR id) override;
  void PostNcDestroy() override;
};

// Creates the pop-up on first use and shows it; false when its window cannot be made.
bool ShowCarGameRuleWnd(CWnd* owner);
CCarGameRuleWnd* GetCarGameRuleWnd();
