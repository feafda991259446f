// The ad carousel: pictures from the web service, rotated, each opening its page on a click.
#pragma once

#include "orvanta/app/core/TimerManager.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CADShowObj : public ITimerCallBack {
 public:
  CADShowObj() = default;
  CADShowObj(const CADShowObj&) = delete;
  CADShowObj& operator=(const CADShowObj&) = delete;

  // The room's "UIForm_ADShow" and the room; 0 when either is missing, else 1.
  int InitUI(CSkinObjResBaseCom* root, CWnd* owner);
  int OnTimer(UINT id) override;
  // 1 when taken, else 0.
  int OnClick(CSkinObjResBaseCom* control);
  // 1 when the record is for the picture control, else 0.
  int OnFreeDraw(const SKLFreeDrawInfo* info);

 private:
  CSkinObjResBaseCom* m_pRoot = nullptr;
  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pPicture = nullptr;  // "SKLFreeDrawCtrl_ADShow"
};
