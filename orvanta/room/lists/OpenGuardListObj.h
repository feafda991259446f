// The guard list: the performer's guards, their count and the button that opens a guard seat.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "KChannelMsg.pb.h"
#include "orvanta/app/core/TimerManager.h"
#include "orvanta/room/lists/GuardHeadCache.h"
#include "orvanta/room/lists/GuardRowObj.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/cstring.h"
#include "platform/skin/skyloom.h"

// One guard seat; userid 0 is an empty seat.
struct GuardSeatEntry {
  uint32_t userid = 0;
  std::string name;  // ANSI code page, at most 32 bytes
  uint32_t wealthlevel = 0;
  uint32_t wealthstar = 0;
  uint32_t guardmode = 0;
  uint32_t cherishlevel = 0;
  uint32_t maxcherishlevel = 0;
  uint32_t relationvalue = 0;
  uint32_t lastdaysrelation = 0;
  uint32_t isonline = 0;
  std::unique_ptr<GuardRowObj> row;
};

class COpenGuardListObj : public ITimerCallBack {
 public:
  COpenGuardListObj() = default;
  ~COpenGuardListObj() override;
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
  bool IsExpanded() const { return m_bExpanded != 0; }
  const std::list<GuardSeatEntry>& Entries() const { return m_entries; }
  const CGuardHeadCache& Heads() const { return m_heads; }
  const CRoundHeadShelf& CutHeads() const { return m_cutHeads; }

 private:
  CSkinObjResBaseCom* m_pForm = nullptr;
  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pOpen = nullptr;
  CSkinObjResBaseCom* m_pCount = nullptr;
  CSkinObjResBaseCom* m_pRows = nullptr;
  CSkinObjResBaseCom* m_pNone = nullptr;
  CSkinObjResBaseCom* m_pTaskForm = nullptr;  // "UIForm_SingerTask"
  std::list<GuardSeatEntry> m_entries;
  CGuardHeadCache m_heads;
  CRoundHeadShelf m_cutHeads;
  uint8_t m_bHover = 0;
  uint8_t m_bExpanded = 0;
};

// A guard's state changed; it needs no panel.
void OnReturnNotifyGuardState(const KChannelMsg::ReturnNotifyGuardStateKChannel& message);
