// The tip over a gift icon: its animation, name and price, values and the count that plays its
// effect. Made when the mouse rests on an icon, destroyed when it leaves.
#pragma once

#include <cstdint>

#include "common/PembaBaseWnd.h"
#include "orvanta/app/res/AnimatedPlayers.h"

class CSceneTipsWnd : public CPembaBaseWnd {
 public:
  CSceneTipsWnd();

  // Creates the window over `owner` when it does not exist (the keyboard focus stays where it
  // was), fills it for the gift and shows it above `item` (screen coordinates).
  void ShowAt(CWnd* owner, uint32_t giftId, const RECT& item);
  // Hides the window, stops its animation and destroys it.
  void Close();
  void FillAndPlace(const RECT& item);

  int OnCreate(LPCREATESTRUCT cs) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  uint32_t GetGiftId() const { return m_giftId; }
  CSKLStaticCom* GetText(int index) const;  // 0 name, 1-4 "Static_Prop1".."4", 5 "Static_Prompt1"
  const CGifPlayerObj& GetPlayer() const { return m_player; }

 private:
  uint32_t m_giftId = 0;
  CSKLStaticCom* m_pName = nullptr;
  CSKLControlBaseCom* m_pAnimation = nullptr;
  CGifPlayerObj m_player;
  CSKLStaticCom* m_pProp[4] = {};
  CSKLStaticCom* m_pPrompt = nullptr;
};

// The free-draw paint of a tip's animation: 0 when the record is the player's control (drawn when
// visible and the record can be drawn into), 1 otherwise.
LRESULT PaintTipAnimation(const CGifPlayerObj& player, const CSkinObjResBaseCom* control,
                          const SKLFreeDrawInfo* info);
