// The guard list: the performer's guards, their count and the button that opens a guard seat.
#pragma once

#include <cstdint>

#include "KChannelMsg.pb.h"
#include "orvanta/app/core/TimerManager.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/cstring.h"
#include "platform/skin/skyloom.h"

class COpenGuardListObj : public ITimerCallBack {
 public:
  COpenGuardListObj() = default;
  COpenGuardListObj(const COpenGuardListObj&) = delete;
  COpenGuardListObj& operator=(const COpenGuardListObj&) = delete;

  // The room's "UIForm_Guard" and the room; false when either is missing.
  bool InitUI(CSkinObjResBaseCom* form, CWnd* owner);
  void UpdateVisibility();
  // Asks the server for the current performer's guards.
  void RequestGuardList();
  void ClearEntries();
  void RebuildRows();
  void FillRows();
  void OnReturnPerformerCherishSeat(const KChannelMsg::ReturnPerformerCherishSeatKChannel& message);
  void OnReturnNotifyCherishSeatChange(const KChannelMsg::ReturnNotifyCherishSeatChangeKChannel& message);
  void SetUserHeadImage(uint32_t userId, uint32_t customHead, uint32_t defaultHead, const CString& path);
  // True when it started the hover timer.
  bool OnMouseEnter();
  int OnTimer(UINT id) override;
  void Relayout();

  CSkinObjResBaseCom* GetOpenButton() const { return m_pOpen; }  // "Button_OpenGuard"
  // The hover timer runs.
  bool IsHovering() const { return m_bHover != 0; }

 private:
  CSkinObjResBaseCom* m_pForm = nullptr;
  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pOpen = nullptr;
  CSkinObjResBaseCom* m_pCount = nullptr;
  CSkinObjResBaseCom* m_pRows = nullptr;
  CSkinObjResBaseCom* m_pNone = nullptr;
  uint8_t m_bHover = 0;
};

// A guard's state changed; it needs no panel.
void OnReturnNotifyGuardState(const KChannelMsg::ReturnNotifyGuardStateKChannel& message);
