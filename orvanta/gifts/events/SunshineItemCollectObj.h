// The sunshine widget in the public chat: the sunshine the user collects and gives to the performer.
#pragma once

#include <cstdint>

#include "KChannelMsg.pb.h"
#include "orvanta/app/core/TimerManager.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CSunshineItemCollectObj : public ITimerCallBack {
 public:
  static constexpr UINT kCountdownTimer = 1029;
  static constexpr uint32_t kSunshineItem = 85;

  CSunshineItemCollectObj() = default;
  CSunshineItemCollectObj(const CSunshineItemCollectObj&) = delete;
  CSunshineItemCollectObj& operator=(const CSunshineItemCollectObj&) = delete;

  // The chat's "UIForm_Collect_Sun" and the room; false when either is missing.
  bool Init(CSkinObjResBaseCom* form, CWnd* owner);
  // 1 when it refused or sent a gift, else 0.
  int OnButtonClick(CSkinObjResBaseCom* control);
  // Hides the choice form once the cursor has left it; 0.
  int OnMouseLeave();
  void OnNotifyUserSunInfo(const KChannelMsg::NotifyUserSunInfoKChannel& message);
  void OnNotifySingerGameTicket(const KChannelMsg::NotifySingerGameTicketKChannel& message);
  int OnTimer(UINT id) override;

  uint32_t GetSecondsLeft() const { return m_dwSecondsLeft; }
  CSkinObjResBaseCom* GetSunButton() const { return m_pSunButton; }
  CSkinObjResBaseCom* GetChoiceForm() const { return m_pChoiceForm; }
  CSkinObjResBaseCom* GetGiveOneButton() const { return m_pGiveOne; }
  CSkinObjResBaseCom* GetGiveTenButton() const { return m_pGiveTen; }

 private:
  // The waiting time as the tooltip of the three buttons.
  void SetCountdown(uint32_t seconds);
  void Give(uint32_t count);

  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pForm = nullptr;
  CSkinObjResBaseCom* m_pSunButton = nullptr;   // "Button_Sun"
  CSkinObjResBaseCom* m_pSunCount = nullptr;    // "Static_Number", inside the sun button
  CSkinObjResBaseCom* m_pChoiceForm = nullptr;  // "UIForm_Sun"
  CSkinObjResBaseCom* m_pGiveOne = nullptr;     // "Button_Sun1"
  CSkinObjResBaseCom* m_pGiveTen = nullptr;     // "Button_Sun2"
  uint32_t m_dwSecondsLeft = 0;
};

// A sunshine gift notice (presenter, count): the user's own gift of 1 or 10 asks the host for the
// sunshine effect.
void OnSunshineSent(uint32_t presenterId, uint32_t count);
