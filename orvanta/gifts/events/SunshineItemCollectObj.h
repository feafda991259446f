// The sunshine widget in the public chat: the sunshine the user collects and gives to the performer.
#pragma once

#include <cstdint>

#include "KChannelMsg.pb.h"
#include "orvanta/app/core/TimerManager.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CSunshineItemCollectObj : public ITimerCallBack {
 public:
  CSunshineItemCollectObj() = default;
  CSunshineItemCollectObj(const CSunshineItemCollectObj&) = delete;
  CSunshineItemCollectObj& operator=(const CSunshineItemCollectObj&) = delete;

  // The chat's "UIForm_Collect_Sun" and the room; false when either is missing.
  bool Init(CSkinObjResBaseCom* form, CWnd* owner);
  // 1 when it refused or sent a gift, else 0.
  int OnButtonClick(CSkinObjResBaseCom* control);
  int OnMouseLeave();
  void OnNotifyUserSunInfo(const KChannelMsg::NotifyUserSunInfoKChannel& message);
  void OnNotifySingerGameTicket(const KChannelMsg::NotifySingerGameTicketKChannel& message);
  int OnTimer(UINT id) override;

 private:
  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pForm = nullptr;
};

// The scene-message panel's word that a sunshine gift went out (presenter, count).
// Stub until the sunshine widget is built: its owner moves the body to the .cpp.
inline void OnSunshineSent(uint32_t /*presenterId*/, uint32_t /*count*/) {}
