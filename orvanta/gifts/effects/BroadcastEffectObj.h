// The effect overlay's banner player: scrolls the broadcast banners over the room.
#pragma once

#include "orvanta/app/core/TimerManager.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

struct BroadcastInfo;

class CBroadcastEffectObj : public ITimerCallBack {
 public:
  CBroadcastEffectObj() = default;
  CBroadcastEffectObj(const CBroadcastEffectObj&) = delete;
  CBroadcastEffectObj& operator=(const CBroadcastEffectObj&) = delete;

  // Binds the player to the overlay and its "UIForm_Broadcast" form.
  void Init(CWnd* owner, CSkinObjResBaseCom* form);
  // Queues a copy of the banner.
  void AddBroadcast(const BroadcastInfo& info);
  int OnTimer(UINT id) override;
  // Paints the banner when the record is for its control; 1 when it took the paint.
  int OnFreeDraw(const SKLFreeDrawInfo* info);
  // 1 when the control is the banner's (a link on it may go to the host), else 0.
  int OnClick(CSkinObjResBaseCom* control);
  CSkinObjResBaseCom* GetForm() const { return m_pForm; }

 private:
  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pForm = nullptr;
};
