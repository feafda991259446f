// The effect overlay's lucky-door eggs: they hop out of the bag over the room while the door is open,
// and a click on one robs it.
#pragma once

#include <cstdint>
#include <memory>

#include "orvanta/app/core/TimerManager.h"
#include "orvanta/gifts/effects/FuLinMenAnimation.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

// A lucky door's state for the channel, as the server tells it.
struct FuLinMenStatusInfo {
  uint32_t channelId = 0;  // the low 32 bits of the channel id
  uint32_t status = 0;     // 0: the door event has ended
  uint32_t door = 0;
  char nickname[33] = {};
  uint32_t performerId = 0;
};

class CFuLinMen_UIMgr : public ITimerCallBack {
 public:
  static constexpr UINT kEndTimer = 1025;
  static constexpr UINT kStepTimer = 1026;
  static constexpr uint32_t kEndDelayMs = 1000;
  static constexpr uint32_t kStepMs = 150;
  static constexpr RECT kBand{10, 490, 510, 600};

  CFuLinMen_UIMgr() = default;
  ~CFuLinMen_UIMgr() override;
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
  // The overlay's window is going: stops the eggs and their timers and drops every pointer into
  // the window, so a late tick touches nothing.
  void Unbind();

  CFuLinMenAnimation* Animation() const { return m_animation.get(); }
  POINT Origin() const { return m_origin; }
  CSkinObjResBaseCom* GetDrawControl() const { return m_pDrawControl; }

 private:
  void StartAnimation(uint32_t channelId, POINT origin, const RECT& band);
  void StopAnimation();
  void EndAnimation();
  void RedrawControl();
  bool OwnerAlive() const { return m_pOwner && m_pOwner->GetSafeHwnd(); }

  POINT m_origin{0, 0};
  bool m_bRunning = false;
  CSkinObjResBaseCom* m_pDrawControl = nullptr;
  std::unique_ptr<CFuLinMenAnimation> m_animation;
  CWnd* m_pOwner = nullptr;
};
