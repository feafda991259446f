// The anchor-task widget: the performer's task progress, its tips and the lucky star for rich users.
#pragma once

#include <cstdint>

#include "KChannelMsg.pb.h"
#include "orvanta/app/core/TimerManager.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CVideoLiveSingerTaskObj : public ITimerCallBack {
 public:
  static constexpr UINT kHoverTimer = 1069;
  static constexpr UINT kTipsTimer = 1070;

  CVideoLiveSingerTaskObj() = default;
  ~CVideoLiveSingerTaskObj() override;
  CVideoLiveSingerTaskObj(const CVideoLiveSingerTaskObj&) = delete;
  CVideoLiveSingerTaskObj& operator=(const CVideoLiveSingerTaskObj&) = delete;

  // The room's "UIForm_SingerTask" and the room; 0 when either is missing, else 1. Binds the task
  // icon and the tips form, which the room hides when the mouse leaves the icon.
  int Init(CSkinObjResBaseCom* form, CWnd* owner);
  void OnNotifySingerTaskInfo(const KChannelMsg::NotifySingerTaskInfoKChannel& message);
  // 1 when it started hover tracking, else 0.
  int OnMouseEnter(CSkinObjResBaseCom* control);
  // The performer left: the widget goes, the lucky star with it.
  void Hide();
  // Places the widget under the rank list and shows or closes the lucky star by the user's wealth.
  void UpdateLuckyStar();
  int OnTimer(UINT id) override;

  CSkinObjResBaseCom* GetTaskIcon() const { return m_pTaskIcon; }  // "Static_TaskIcon"
  CSkinObjResBaseCom* GetTipsForm() const { return m_pTipsForm; }  // "UIForm_Tips"
  CSkinObjResBaseCom* GetForm() const { return m_pTaskForm; }
  CSkinObjResBaseCom* GetBar() const { return m_pTaskBar; }
  CSkinObjResBaseCom* GetText() const { return m_pTaskText; }
  bool IsStarOpen() const { return m_bStarOpen != 0; }
  bool IsHoverTracking() const { return m_bHoverTracking != 0; }

 private:
  // Whether the cursor lies on the widget or on the lucky star (screen coordinates).
  bool CursorInside() const;

  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pTaskForm = nullptr;
  CSkinObjResBaseCom* m_pTaskText = nullptr;    // "Static_Task", inside the bar
  CSkinObjResBaseCom* m_pTaskBar = nullptr;     // "ProgressBar_Task"
  CSkinObjResBaseCom* m_pRuleButton = nullptr;  // "Button_TaskRule"
  CSkinObjResBaseCom* m_pTipsForm = nullptr;
  CSkinObjResBaseCom* m_pTaskIcon = nullptr;
  uint8_t m_bHoverTracking = 0;
  uint8_t m_bStarOpen = 0;
  uint8_t m_bTipsShown = 0;
  uint32_t m_dwLuck = 0;
  uint32_t m_dwLuckyMax = 0;
  uint32_t m_dwTicksInside = 0;
  uint32_t m_dwTicksOutside = 0;
};
