// The lucky-door widget on the video picture: the door's lucky bag filling up, and the rob result.
#pragma once

#include <cstdint>

#include "KChannelMsg.pb.h"
#include "orvanta/app/core/TimerManager.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CFuLinMenMgrObj : public ITimerCallBack {
 public:
  CFuLinMenMgrObj() = default;
  CFuLinMenMgrObj(const CFuLinMenMgrObj&) = delete;
  CFuLinMenMgrObj& operator=(const CFuLinMenMgrObj&) = delete;

  // The video form's "Static_BlessDoor" and the room the video view paints into; false when either
  // is missing.
  bool Init(CSkinObjResBaseCom* bag, CWnd* owner);
  // Draws the bag into the video view's composing DC; 1.
  int Draw(HDC hdc, const RECT* target, const RECT* update);
  // The mouse entered the bag; 1.
  int OnMouseEnter();
  void OnNotifySingerFuLinMenInfo(const KChannelMsg::NotifySingerFuLinMenInfo& message);
  void OnRtnRobFuLinMen(const KChannelMsg::RtnRobFuLinMen& message);
  void SetProgress(uint32_t door, uint32_t percent);
  int OnTimer(UINT id) override;

  CSkinObjResBaseCom* GetBag() const { return m_pBag; }

 private:
  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pBag = nullptr;
};

// The door event's status for the whole channel; it needs no widget.
void OnNotifyFuLinMenStatusInfo(const KChannelMsg::NotifyFuLinMenStatusInfo& message);
