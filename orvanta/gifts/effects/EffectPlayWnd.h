// The effect overlay: a transparent window over the room in which the gift, banner and mount players
// run. One object for the process, made on first need and kept; its window goes with the room's.
#pragma once

#include "common/PembaBaseWnd.h"
#include "orvanta/gifts/effects/BroadcastEffectObj.h"
#include "orvanta/gifts/effects/FuLinMen_UIMgr.h"
#include "orvanta/gifts/effects/GiftEffectPlayObj.h"
#include "orvanta/gifts/effects/MountEnterEffectObj.h"

class CEffectPlayWnd : public CPembaBaseWnd {
 public:
  explicit CEffectPlayWnd(CWnd* owner);

  // Shows the overlay while a player runs (or when forced), hides it otherwise.
  void UpdateVisibility(bool forceShow);

  CGiftEffectPlayObj& GetGiftPlayer() { return m_gift; }
  CBroadcastEffectObj& GetBroadcastPlayer() { return m_broadcast; }
  CMountEnterEffectObj& GetMountPlayer() { return m_mount; }
  CFuLinMen_UIMgr& GetLuckyDoorEggs() { return m_luckyDoorEggs; }

 private:
  CGiftEffectPlayObj m_gift;
  CBroadcastEffectObj m_broadcast;
  CMountEnterEffectObj m_mount;
  CFuLinMen_UIMgr m_luckyDoorEggs;
};

// The overlay, or null before the first EnsureEffectPlayWnd. Producers test it and its window handle.
extern CEffectPlayWnd* g_pEffectPlayWnd;

// Makes the overlay over the live room when it is missing, and its window when it has none.
void EnsureEffectPlayWnd();
