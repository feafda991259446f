// The hairy-crab page of the activity tab: the event's ranking and the coupons users won.
#pragma once

#include <cstdint>

#include "orvanta/app/core/TimerManager.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/cstring.h"
#include "platform/skin/skyloom.h"

class CHairyCrabObj : public ITimerCallBack {
 public:
  CHairyCrabObj() = default;
  CHairyCrabObj(const CHairyCrabObj&) = delete;
  CHairyCrabObj& operator=(const CHairyCrabObj&) = delete;

  // The page "UIForm_HairyCrab" and the room; false when either is missing.
  bool Init(CSkinObjResBaseCom* page, CWnd* owner);
  void OnActivitySwitchChanged();
  // Host packets of the event, from their first byte.
  void OnRankList(const uint8_t* packet, uint32_t length);
  void OnCouponList(const uint8_t* packet, uint32_t length);
  void OnHeadImage(uint32_t userId, uint32_t customHead, uint32_t defaultHead, const CString& path);
  void AppendCouponMessage(const CString& name, const CString& discount);
  // True when the control was the page's and the mouse entering it was handled.
  bool OnMouseEnter(CSkinObjResBaseCom* control);
  int OnTimer(UINT id) override;

 private:
  CSkinObjResBaseCom* m_pPage = nullptr;
  CWnd* m_pOwner = nullptr;
};
