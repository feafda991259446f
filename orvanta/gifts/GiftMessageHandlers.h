// The gift, effect and event windows' handlers of channel messages, as their routes reach them
// (GiftRoutes.h). Each method is named after the handler it stands for, written above it, and gets
// its message parsed once by the router; the routes exist only while the room window does.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "KChannelMsg.pb.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/cstring.h"

struct BroadcastInfo;

class IGiftMessageHandlers {
 public:
  virtual ~IGiftMessageHandlers() = default;

  // CPresentPanelObj::OnReturnPresentItem (the gift panel).
  virtual void OnReturnPresentItem(const KChannelMsg::ReturnPresentItemKChannel& /*message*/) {}
  // CFreePresentEffectObj::OnNotifyFreePresentItem (the video view's floating icons).
  virtual void OnNotifyFreePresentItem(const KChannelMsg::NotifyFreePresentItemKChannel& /*message*/) {}
  // CSunshineItemCollectObj::OnNotifyUserSunInfo, OnNotifySingerGameTicket, of the sunshine widget
  // the public chat panel holds (CVideoPublicChatObj::GetSunshineCollectObj).
  virtual void OnNotifyUserSunInfo(const KChannelMsg::NotifyUserSunInfoKChannel& /*message*/) {}
  virtual void OnNotifySingerGameTicket(const KChannelMsg::NotifySingerGameTicketKChannel& /*message*/) {}
  // CVideoLiveSingerTaskObj::OnNotifySingerTaskInfo (the performer task widget).
  virtual void OnNotifySingerTaskInfo(const KChannelMsg::NotifySingerTaskInfoKChannel& /*message*/) {}
  // CFuLinMenMgrObj::OnNotifySingerFuLinMenInfo, OnRtnRobFuLinMen (the lucky-door widget), and the
  // free function OnNotifyFuLinMenStatusInfo.
  virtual void OnNotifySingerFuLinMenInfo(const KChannelMsg::NotifySingerFuLinMenInfo& /*message*/) {}
  virtual void OnRtnRobFuLinMen(const KChannelMsg::RtnRobFuLinMen& /*message*/) {}
  virtual void OnNotifyFuLinMenStatusInfo(const KChannelMsg::NotifyFuLinMenStatusInfo& /*message*/) {}

  // CHairyCrabObj::AppendCouponMessage: a coupon line on the hairy-crab page.
  virtual void AppendCouponMessage(const CString& /*name*/, const CString& /*coupon*/) {}

  // EnsureEffectPlayWnd: makes the effect overlay when it is missing; true when it then has its
  // window. CBroadcastEffectObj::AddBroadcast: its banner player queues a copy of the record.
  virtual bool EnsureEffectPlayWnd() { return false; }
  virtual void AddBroadcast(const BroadcastInfo& /*info*/) {}

  // The red-packet windows. Each Show... function creates its window on first use (owned by the
  // room window), shows it and tells whether it then has a window; the calls after it go to that
  // window.
  // ShowVideoShowBonusWnd; CVideoShowBonusWnd::AddPacket, RemovePacket, OnNotifyChannelRedPacketStatus.
  virtual bool ShowVideoShowBonusWnd(CWnd* /*room*/) { return false; }
  virtual void AddPacket(uint32_t /*id*/, const std::string& /*name*/, uint32_t /*delay*/,
                         uint32_t /*people*/, uint64_t /*channelId*/, const std::string& /*passwd*/) {}
  // The same with the sender's user id: a full list keeps the user's own packets.
  virtual void AddPacket(uint32_t id, const std::string& name, uint32_t delay, uint32_t people,
                         uint64_t channelId, const std::string& passwd, uint32_t /*senderId*/) {
    AddPacket(id, name, delay, people, channelId, passwd);
  }
  virtual void RemovePacket(uint32_t /*id*/) {}
  virtual void OnNotifyChannelRedPacketStatus(
      const KChannelMsg::NotifyChannelRedPacketStatus20160428& /*message*/) {}
  // ShowVideoBonusDelayWnd; CVideoBonusDelayWnd::AddPending.
  virtual bool ShowVideoBonusDelayWnd(CWnd* /*room*/) { return false; }
  virtual void AddPending(uint32_t /*userId*/, uint32_t /*coin*/, uint32_t /*seconds*/) {}
  // ShowVideoBonusDetailWnd; CVideoBonusDetailWnd::OnRtnChannelRedPacketDetail.
  virtual bool ShowVideoBonusDetailWnd(CWnd* /*room*/) { return false; }
  virtual void OnRtnChannelRedPacketDetail(const KChannelMsg::RtnChannelRedPacketDetail& /*message*/) {}
  // ShowQiangBonusResultWnd; CQiangBonusResultWnd::OnRtnGetChannelRedPacket.
  virtual bool ShowQiangBonusResultWnd(CWnd* /*room*/) { return false; }
  virtual void OnRtnGetChannelRedPacket(const KChannelMsg::RtnGetChannelRedPacket20160527& /*message*/) {}

  // The send window CVideoThrowBonusWnd is never created here: HasThrowBonusWnd is true only when it
  // already exists with its window. OnConfigure gets the (minimum amount, minimum count) pairs in
  // order.
  virtual bool HasThrowBonusWnd() { return false; }
  virtual void OnGiveResult(uint32_t /*code*/, uint32_t /*limit*/) {}
  virtual void OnConfigure(std::vector<std::pair<uint32_t, uint32_t>> /*limits*/) {}
  virtual void OnDefaultPassword(const CString& /*password*/) {}
  virtual void OnFansLevel(uint32_t /*level*/) {}
};

// The gift layer's handlers that banners reach (BroadcastInfo::Play); the room installs them with its
// routes (null: the defaults again).
IGiftMessageHandlers& GiftMessageHandlers();
void SetGiftMessageHandlers(IGiftMessageHandlers* handlers);
