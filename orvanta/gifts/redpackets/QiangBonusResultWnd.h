// The grab result: what this user won of a red packet, or that it was gone.
#pragma once

#include <cstdint>

#include "KChannelMsg.pb.h"
#include "common/PembaBaseWnd.h"
#include "orvanta/app/core/TimerManager.h"
#include "platform/mfc/cstring.h"

class CQiangBonusResultWnd : public CPembaBaseWnd, public ITimerCallBack {
 public:
  explicit CQiangBonusResultWnd(CWnd* owner);

  void OnRtnGetChannelRedPacket(const KChannelMsg::RtnGetChannelRedPacket20160527& message);
  // The sender's head picture (host record kind 5).
  void OnHeadImage(uint32_t userId, uint32_t customHead, uint32_t defaultHead, const CString& path);
  using CPembaBaseWnd::OnTimer;  // the window timer stays the window's
  int OnTimer(UINT id) override;
};

extern CQiangBonusResultWnd* g_pQiangBonusResultWnd;

CQiangBonusResultWnd* ShowQiangBonusResultWnd(CWnd* owner);
