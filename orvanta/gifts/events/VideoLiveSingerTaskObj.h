// The anchor-task widget: the performer's task progress, its tips and the lucky star for rich users.
#pragma once

#include "KChannelMsg.pb.h"
#include "orvanta/app/core/TimerManager.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CVideoLiveSingerTaskObj : public ITimerCallBack {
 public:
  CVideoLiveSingerTaskObj() = default;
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
  void UpdateLuckyStar();
  int OnTimer(UINT id) override;

  CSkinObjResBaseCom* GetTaskIcon() const { return m_pTaskIcon; }  // "Static_TaskIcon"
  CSkinObjResBaseCom* GetTipsForm() const { return m_pTipsForm; }  // "UIForm_Tips"

 private:
  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pTaskForm = nullptr;
  CSkinObjResBaseCom* m_pTipsForm = nullptr;
  CSkinObjResBaseCom* m_pTaskIcon = nullptr;
};
