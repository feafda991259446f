// The effect overlay: a transparent layered window lying on the room in which the gift, banner and
// mount players and the lucky-door eggs run. It is never activated by showing, and clicks pass
// through its transparent pixels. One object for the process, made on first need and kept; its
// window goes with the room's.
#pragma once

#include "common/PembaBaseWnd.h"
#include "orvanta/gifts/effects/BroadcastEffectObj.h"
#include "orvanta/gifts/effects/FuLinMen_UIMgr.h"
#include "orvanta/gifts/effects/GiftEffectPlayObj.h"
#include "orvanta/gifts/effects/MountEnterEffectObj.h"

class CEffectPlayWnd : public CPembaBaseWnd {
 public:
  explicit CEffectPlayWnd(CWnd* owner);
  ~CEffectPlayWnd() override;

  // Shows the overlay while a player runs (or when forced), hides it otherwise.
  void UpdateVisibility(bool forceShow);
  // Puts the overlay's top-left on the room window's and shows it without activating it; its
  // size stays its form's.
  void ShowAtRoomCorner();

  int OnCreate(LPCREATESTRUCT cs) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // WM_SKL_FREEDRAW: offered to the gift, banner and mount players and the eggs in turn; 0 when
  // one took it, else 1.
  LRESULT OnFreeDraw(WPARAM wParam, LPARAM lParam);
  // WM_SKL_CLICK: the banner's link, the gift player's combo button, the eggs; 0 when one took it.
  // A click on the mount's layer where the banner shows under it is the banner's: the mount is a
  // picture laid over it.
  LRESULT OnSklClick(WPARAM wParam, LPARAM lParam);

  CGiftEffectPlayObj& GetGiftPlayer() { return m_gift; }
  CBroadcastEffectObj& GetBroadcastPlayer() { return m_broadcast; }
  CMountEnterEffectObj& GetMountPlayer() { return m_mount; }
  CFuLinMen_UIMgr& GetLuckyDoorEggs() { return m_luckyDoorEggs; }
  CSkinObjResBaseCom* GetGiftControl() const { return m_pGiftControl; }

 private:
  CGiftEffectPlayObj m_gift;
  CBroadcastEffectObj m_broadcast;
  CMountEnterEffectObj m_mount;
  CFuLinMen_UIMgr m_luckyDoorEggs;
  CSkinObjResBaseCom* m_pGiftControl = nullptr;
  // Where the button went down, until it comes up: a click counts where it was pressed.
  POINT m_pressedAt{};
  bool m_bPressed = false;
};

// The overlay, or null before the first EnsureEffectPlayWnd. Producers test it and its window handle.
extern CEffectPlayWnd* g_pEffectPlayWnd;

// Makes the overlay over the live room when it is missing, and its window when it has none.
void EnsureEffectPlayWnd();
