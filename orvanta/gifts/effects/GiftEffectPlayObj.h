// The effect overlay's gift player: animates the queued gifts, the biggest first.
#pragma once

#include "orvanta/app/core/TimerManager.h"
#include "orvanta/gifts/effects/GiftEffectInfo.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CGiftEffectPlayObj : public ITimerCallBack {
 public:
  CGiftEffectPlayObj() = default;
  CGiftEffectPlayObj(const CGiftEffectPlayObj&) = delete;
  CGiftEffectPlayObj& operator=(const CGiftEffectPlayObj&) = delete;

  // The overlay, its form and "SKLFreeDrawCtrl_GiftEffect"; 1.
  int Init(CWnd* owner, CSkinObjResBaseCom* form, CSkinObjResBaseCom* giftControl);
  // Queues a copy of the record.
  void AddEffect(const GiftEffectInfo& info);
  int OnTimer(UINT id) override;
  // Paints; always 0, so the other players are offered the paint too.
  int OnFreeDraw(const SKLFreeDrawInfo* info);
  // The combo button "Button_Send"; 1.
  int OnComboSend();

  // 1 while playback runs.
  uint32_t IsActive() const { return m_dwActive; }

 private:
  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pGiftControl = nullptr;
  uint32_t m_dwActive = 0;
};
