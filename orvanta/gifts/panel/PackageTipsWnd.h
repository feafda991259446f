// The tip over a package icon: its animation, name, owned count and what it is for.
#pragma once

#include <cstdint>

#include "common/PembaBaseWnd.h"
#include "orvanta/app/res/AnimatedPlayers.h"

class CPackageTipsWnd : public CPembaBaseWnd {
 public:
  CPackageTipsWnd();

  // Creates the window over `owner` when it does not exist, fills it for the package and shows it
  // above `item` (screen coordinates).
  void ShowAt(CWnd* owner, uint32_t packageId, const RECT& item);
  // Hides the window, stops its animation and destroys it.
  void Close();
  void FillAndPlace(const RECT& item);

  int OnCreate(LPCREATESTRUCT cs) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  uint32_t GetPackageId() const { return m_packageId; }
  // 0 "Static_PropName", 1-5 "Static_Prop1".."5", 6 and 7 "Static_PromptTail1" and "2".
  CSKLStaticCom* GetText(int index) const { return index >= 0 && index < 8 ? m_pTexts[index] : nullptr; }

 private:
  uint32_t m_packageId = 0;
  CSKLStaticCom* m_pTexts[8] = {};
  CSKLControlBaseCom* m_pAnimation = nullptr;
  CGifPlayerObj m_player;
};
