// The results of the current hang-up run: bets and winnings per car and in total.
#pragma once

#include <string>

#include "common/PembaBaseWnd.h"

class CCarGameGuaJiResultWnd : public CPembaWndBase {
 public:
  explicit CCarGameGuaJiResultWnd(CWnd* owner);
  ~CCarGameGuaJiResultWnd() override;

  void Refresh();
  // "%.1f" without a trailing ".0": 12.0 -> "12", 12.5 -> "12.5".
  static std::string FormatWinnings(float coins);
  // A car's winnings line: the amount and "Pemba币", or the amount and a blank above 999.
  static std::u16string CarWinningsText(float coins);

  int OnCreate(LPCREATESTRUCT cs) override;
  void OnClose() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

  CSKLStaticCom* m_pPlaysAll = nullptr;
  CSKLStaticCom* m_pWinsAll = nullptr;
  CSKLStaticCom* m_pPlays[6] = {};
  CSKLStaticCom* m_pWins[6] = {};
};

void ShowGuaJiResultWnd(CWnd* owner);
void CloseGuaJiResultWnd(bool destroy);
CCarGameGuaJiResultWnd* GetGuaJiResultWnd();
