// The gift, effect and event windows' handlers of channel messages, as the dispatcher reaches them.
// The gift layer installs its implementation; until then the calls go nowhere. Each method is named
// after the handler it stands for, written above it. A handler given (data, len) receives the whole
// payload and parses it again as its own message; the dispatcher calls it only while the room window
// exists with its window.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/mfc/cstring.h"

struct BroadcastInfo;
class CVideoRoomMainWnd;

class IGiftMessageHandlers {
 public:
  virtual ~IGiftMessageHandlers() = default;

  // CPresentPanelObj::OnReturnPresentItem (the gift panel).
  virtual void OnReturnPresentItem(const char* /*data*/, int /*len*/) {}
  // CFreePresentEffectObj::OnNotifyFreePresentItem (the video view's floating icons).
  virtual void OnNotifyFreePresentItem(const char* /*data*/, int /*len*/) {}
  // CSunshineItemCollectObj::OnNotifyUserSunInfo, OnNotifySingerGameTicket, of the sunshine widget
  // the public chat panel holds (CVideoPublicChatObj::GetSunshineCollectObj).
  virtual void OnNotifyUserSunInfo(const char* /*data*/, int /*len*/) {}
  virtual void OnNotifySingerGameTicket(const char* /*data*/, int /*len*/) {}
  // CVideoLiveSingerTaskObj::OnNotifySingerTaskInfo (the performer task widget).
  virtual void OnNotifySingerTaskInfo(const char* /*data*/, int /*len*/) {}
  // CFuLinMenMgrObj::OnNotifySingerFuLinMenInfo, OnRtnRobFuLinMen (the lucky-door widget), and the
  // free function OnNotifyFuLinMenStatusInfo.
  virtual void OnNotifySingerFuLinMenInfo(const char* /*data*/, int /*len*/) {}
  virtual void OnRtnRobFuLinMen(const char* /*data*/, int /*len*/) {}
  virtual void OnNotifyFuLinMenStatusInfo(const char* /*data*/, int /*len*/) {}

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
  virtual bool ShowVideoShowBonusWnd(CVideoRoomMainWnd* /*room*/) { return false; }
  virtual void AddPacket(uint32_t /*id*/, const std::string& /*name*/, uint32_t /*delay*/,
                         uint32_t /*people*/, uint64_t /*channelId*/, const std::string& /*passwd*/) {}
  virtual void RemovePacket(uint32_t /*id*/) {}
  virtual void OnNotifyChannelRedPacketStatus(const char* /*data*/, int /*len*/) {}
  // ShowVideoBonusDelayWnd; CVideoBonusDelayWnd::AddPending.
  virtual bool ShowVideoBonusDelayWnd(CVideoRoomMainWnd* /*room*/) { return false; }
  virtual void AddPending(uint32_t /*userId*/, uint32_t /*coin*/, uint32_t /*seconds*/) {}
  // ShowVideoBonusDetailWnd; CVideoBonusDetailWnd::OnRtnChannelRedPacketDetail.
  virtual bool ShowVideoBonusDetailWnd(CVideoRoomMainWnd* /*room*/) { return false; }
  virtual void OnRtnChannelRedPacketDetail(const char* /*data*/, int /*len*/) {}
  // ShowQiangBonusResultWnd; CQiangBonusResultWnd::OnRtnGetChannelRedPacket.
  virtual bool ShowQiangBonusResultWnd(CVideoRoomMainWnd* /*room*/) { return false; }
  virtual void OnRtnGetChannelRedPacket(const char* /*data*/, int /*len*/) {}

  // The send window CVideoThrowBonusWnd is never created here: HasThrowBonusWnd is true only when it
  // already exists with its window. OnConfigure gets the (minimum amount, minimum count) pairs in
  // order.
  virtual bool HasThrowBonusWnd() { return false; }
  virtual void OnGiveResult(uint32_t /*code*/, uint32_t /*limit*/) {}
  virtual void OnConfigure(std::vector<std::pair<uint32_t, uint32_t>> /*limits*/) {}
  virtual void OnDefaultPassword(const CString& /*password*/) {}
  virtual void OnFansLevel(uint32_t /*level*/) {}
};

IGiftMessageHandlers& GiftMessageHandlers();
// Installs the gift layer's implementation (null: the defaults again).
void SetGiftMessageHandlers(IGiftMessageHandlers* handlers);
