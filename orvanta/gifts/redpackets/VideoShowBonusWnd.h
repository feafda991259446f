// The red-packet list: the packets announced in the room, each with its countdown and grab button.
#pragma once

#include <cstdint>

#include "KChannelMsg.pb.h"
#include "common/PembaBaseWnd.h"
#include "orvanta/app/core/TimerManager.h"
#include "platform/mfc/cstring.h"

class CVideoShowBonusWnd : public CPembaBaseWnd, public ITimerCallBack {
 public:
  explicit CVideoShowBonusWnd(CWnd* owner);

  void AddPacket(uint32_t id, const char* name, uint32_t delay, uint32_t people, uint32_t channelIdLow,
                 uint32_t channelIdHigh, const char* password);
  void RemovePacket(uint32_t id);
  void OnNotifyChannelRedPacketStatus(const KChannelMsg::NotifyChannelRedPacketStatus20160428& message);
  // A chat text the user sends; true when it grabbed the current password packet.
  bool TryPassword(const CString& text);
  // Places the list beside the room; size type 3 when the room moved.
  void UpdatePosition(int sizeType);
  using CPembaBaseWnd::OnTimer;  // the window timer stays the window's
  int OnTimer(UINT id) override;
};

extern CVideoShowBonusWnd* g_pVideoShowBonusWnd;

// Makes the list over `owner` on first use and shows it; the list, or null without a window.
CVideoShowBonusWnd* ShowVideoShowBonusWnd(CWnd* owner);
