// The red-packet detail window: who grabbed how much of one packet.
#pragma once

#include <cstdint>

#include "KChannelMsg.pb.h"
#include "common/PembaBaseWnd.h"

class CVideoBonusDetailWnd : public CPembaBaseWnd {
 public:
  explicit CVideoBonusDetailWnd(CWnd* owner);

  void RequestDetail(uint32_t packetId);
  void OnRtnChannelRedPacketDetail(const KChannelMsg::RtnChannelRedPacketDetail& message);
};

extern CVideoBonusDetailWnd* g_pVideoBonusDetailWnd;

CVideoBonusDetailWnd* ShowVideoBonusDetailWnd(CWnd* owner);
