// The effect overlay's mount player: plays the entries of users arriving on a mount.
#pragma once

#include <cstdint>

#include "orvanta/app/core/TimerManager.h"
#include "orvanta/gifts/effects/MountEnterInfo.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/cstring.h"
#include "platform/skin/skyloom.h"

class CMountEnterEffectObj : public ITimerCallBack {
 public:
  CMountEnterEffectObj() = default;
  CMountEnterEffectObj(const CMountEnterEffectObj&) = delete;
  CMountEnterEffectObj& operator=(const CMountEnterEffectObj&) = delete;

  // Binds the player to the overlay and its "UIForm_MountEnter" form; 1.
  int Init(CWnd* owner, CSkinObjResBaseCom* form);
  // Queues a copy of the entry.
  void AddEntry(const MountEnterInfo& info);
  // A user's head picture (host record kind 5).
  void OnHeadImage(uint32_t userId, uint32_t customHead, uint32_t defaultHead, const CString& path);
  int OnTimer(UINT id) override;
  // 1 when the record is for the player's drawing control, else 0.
  int OnFreeDraw(const SKLFreeDrawInfo* info);
  CSkinObjResBaseCom* GetForm() const { return m_pForm; }

 private:
  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pForm = nullptr;
};
