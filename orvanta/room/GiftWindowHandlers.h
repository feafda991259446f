// The gift layer's handlers of channel messages as the room holds them: each goes to the gift panel,
// the effect overlay, an event widget or a red-packet window. Installed by the room window while it
// has its window.
#pragma once

#include "orvanta/gifts/GiftMessageHandlers.h"

// Lets gift message code act on the room window through the IGiftMessageHandlers interface,
// without depending on CVideoRoomMainWnd itself. Some overrides take a parsed channel message,
// while others take plain values or a window and may answer with a bool. The state kept here is
// the reference to the room, so what a call shows or changes lives elsewhere. A forward
// declaration of the window class is enough because this header does no more than bind a reference
// to it.
class CVideoRoomMainWnd;

class CGiftWindowHandlers : public IGiftMessageHandlers {
 public:
  // The reference cannot be null or bound again later, so the room must outlive this object, and
  // another room needs an object of its own.
  explicit CGiftWindowHandlers(CVideoRoomMainWnd& room) : m_room(room) {}

  void OnReturnPresentItem(const KChannelMsg::ReturnPresentItemKChannel& message) override;
  void OnNotifyFreePresentItem(const KChannelMsg::NotifyFreePresentItemKChannel& message) override;
  void OnNotifyUserSunInfo(const KChannelMsg::NotifyUserSunInfoKChannel& message) override;
  void OnNotifySingerGameTicket(const KChannelMsg::NotifySingerGameTicketKChannel& message) override;
  void OnNotifySingerTaskInfo(const KChannelMsg::NotifySingerTaskInfoKChannel& message) override;
  void OnNotifySingerFuLinMenInfo(const KChannelMsg::NotifySingerFuLinMenInfo& message) override;
  void OnRtnRobFuLinMen(const KChannelMsg::RtnRobFuLinMen& message) override;
  void OnNotifyFuLinMenStatusInfo(const KChannelMsg::NotifyFuLinMenStatusInfo& message) override;
  void AppendCouponMessage(const CString& name, const CString& coupon) override;

  bool EnsureEffectPlayWnd() override;
  void AddBroadcast(const BroadcastInfo& info) override;

  bool ShowVideoShowBonusWnd(CWnd* room) override;
  // Both overloads are overridden together: overriding one alone would hide the other from calls
  // made through this class.
  void AddPacket(uint32_t id, const std::string& name, uint32_t delay, uint32_t people, uint64_t channelId,
                 const std::string& passwd) override;
  void AddPacket(uint32_t id, const std::string& name, uint32_t delay, uint32_t people, uint64_t channelId,
                 const std::string& passwd, uint32_t senderId) override;
  void RemovePacket(uint32_t id) override;
  void OnNotifyChannelRedPacketStatus(
      const KChannelMsg::NotifyChannelRedPacketStatus20160428& message) override;
  bool ShowVideoBonusDelayWnd(CWnd* room) override;
  void AddPending(uint32_t userId, uint32_t coin, uint32_t seconds) override;
  bool ShowVideoBonusDetailWnd(CWnd* room) override;
  void OnRtnChannelRedPacketDetail(const KChannelMsg::RtnChannelRedPacketDetail& message) override;
  bool ShowQiangBonusResultWnd(CWnd* room) override;
  void OnRtnGetChannelRedPacket(const KChannelMsg::RtnGetChannelRedPacket20160527& message) override;

  bool HasThrowBonusWnd() override;
  void OnGiveResult(uint32_t code, uint32_t limit) override;
  void OnConfigure(std::vector<std::pair<uint32_t, uint32_t>> limits) override;
  void OnDefaultPassword(const CString& password) override;
  void OnFansLevel(uint32_t level) override;

 private:
  // Not owned: destroying this object leaves the room window as it is.
  CVideoRoomMainWnd& m_room;
};
