// The red-packet list: the packets announced in the room, each with its countdown and grab button.
// A password packet is grabbed by typing its password into the public chat.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "KChannelMsg.pb.h"
#include "common/PembaBaseWnd.h"
#include "orvanta/app/core/BoundedQueue.h"
#include "orvanta/app/core/TimerManager.h"
#include "orvanta/gifts/redpackets/RedPacketEntry.h"
#include "platform/mfc/cstring.h"

class CVideoShowBonusWnd : public CPembaBaseWnd, public ITimerCallBack {
 public:
  static constexpr int kMaxRows = 6;
  // Packets listed, with or without a row: a room never has this many open at once.
  static constexpr size_t kMaxPackets = 100;
  static constexpr UINT kCountdownTimer = 1025;
  static constexpr UINT kPasswordTimer = 1026;
  static constexpr uint32_t kPasswordTipMs = 10000;

  explicit CVideoShowBonusWnd(CWnd* owner);

  int OnCreate(LPCREATESTRUCT cs) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

  // An announcement; a packet already listed becomes grabbable at once. At the ceiling the list keeps
  // the packets it has and the newcomer goes, unless `senderId` is the user's own (then the newest
  // other packet without a row goes).
  void AddPacket(uint32_t id, const char* name, uint32_t delay, uint32_t people, uint32_t channelIdLow,
                 uint32_t channelIdHigh, const char* password, uint32_t senderId = 0);
  // Closes the window when the last packet goes (hides it while a password packet is current).
  void RemovePacket(uint32_t id);
  // The server's list of open packets replaces ours (six at most).
  void OnNotifyChannelRedPacketStatus(const KChannelMsg::NotifyChannelRedPacketStatus20160428& message);
  // A chat text the user sends; true when it grabbed the current password packet.
  bool TryPassword(const CString& text);
  // Places the list beside the room; size type 3 when the room moved.
  void UpdatePosition(int sizeType);
  using CPembaBaseWnd::OnTimer;  // the window timer stays the window's
  int OnTimer(UINT id) override;

  // The pictures of a countdown's tens and units; past 99 seconds it shows 99.
  static std::pair<CString, CString> DigitImages(uint32_t delay);

  const CBoundedQueue<RedPacketEntry>& Packets() const { return m_packets; }
  const RedPacketEntry& PasswordPacket() const { return m_passwordPacket; }
  CSKLScrollContainerCom* GetList() const { return m_pList; }
  CSkinObjResBaseCom* GetTips() const { return m_pTips; }

 private:
  LRESULT OnSklClick(CSkinObjResBaseCom* control);
  void AddRow(RedPacketEntry& entry);
  void RefreshRow(const RedPacketEntry& entry);
  void OpenPacket(RedPacketEntry entry);
  int RowCount() const;

  CSKLScrollContainerCom* m_pList = nullptr;  // "ScrollContainer_BonusList"
  // Arrival order; the first six have rows.
  CBoundedQueue<RedPacketEntry> m_packets{"CVideoShowBonusWnd", kMaxPackets, false};
  RedPacketEntry m_passwordPacket;        // id 0: none
  CSkinObjResBaseCom* m_pTips = nullptr;  // the chat panel's "Static_BonusTips"
};

extern CVideoShowBonusWnd* g_pVideoShowBonusWnd;

// Makes the list over `owner` on first use and shows it; the list, or null without a window.
CVideoShowBonusWnd* ShowVideoShowBonusWnd(CWnd* owner);
