// The effect overlay's lucky-door eggs: they hop out of the bag over the room while the door is open,
// and a click on one robs it.
#pragma once

#include "orvanta/app/core/TimerManager.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

struct FuLinMenStatusInfo;

class CFuLinMen_UIMgr : public ITimerCallBack {
 public:
  CFuLinMen_UIMgr() = default;
  CFuLinMen_UIMgr(const CFuLinMen_UIMgr&) = delete;
  CFuLinMen_UIMgr& operator=(const CFuLinMen_UIMgr&) = delete;

  // The overlay and the control the eggs are drawn on.
  void Init(CWnd* owner, CSkinObjResBaseCom* drawControl);
  // A door status: starts or ends the eggs.
  void OnStatus(const FuLinMenStatusInfo& status);
  int OnTimer(UINT id) override;
  // Draws the eggs; never takes the paint (0).
  int OnFreeDraw(const SKLFreeDrawInfo* info);
  // 1 when the click hit an egg.
  int OnClick();
  // True between a status that starts the eggs and the one that ends them.
  bool IsRunning() const { return m_bRunning; }
  // Drops a running animation (the overlay going).
  void DeleteAnimation();

 private:
  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pDrawControl = nullptr;
  bool m_bRunning = false;
};
