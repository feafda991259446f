// The scene-message panel: gifts sent and users entering, with the double and bonus buttons.
#pragma once

#include "KChannelMsg.pb.h"
#include "orvanta/app/core/TimerManager.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CVideoSceneMsgShowObj : public ITimerCallBack {
 public:
  CVideoSceneMsgShowObj() = default;
  CVideoSceneMsgShowObj(const CVideoSceneMsgShowObj&) = delete;
  CVideoSceneMsgShowObj& operator=(const CVideoSceneMsgShowObj&) = delete;

  // The room's "UIForm_SceneMsg" and the room; false when either is missing.
  bool InitUI(CSkinObjResBaseCom* form, CWnd* owner);
  // True for the panel's jump, double and bonus buttons.
  bool OnClick(CSkinObjResBaseCom* control);
  // Places the jump button on the display's scroll notices; never takes the notice.
  bool OnRichEditNotify(const SKLRichEditNotify* record);
  void UpdateDoubleButton();
  void UpdateBonusButton();
  bool OnNotifyPresentItem(const KChannelMsg::NotifyPresentItemKChannel& message);
  bool OnNotifyEnter(const KChannelMsg::NotifyEnterKChannel& message);
  int OnTimer(UINT id) override;

 private:
  CSkinObjResBaseCom* m_pForm = nullptr;
  CWnd* m_pOwner = nullptr;
};
