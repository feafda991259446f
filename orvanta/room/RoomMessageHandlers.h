// The room window's handlers of channel messages, as the dispatcher reaches them. The room installs
// its implementation when its panels exist; until then the calls go nowhere. Each method is named
// after the handler it stands for, written above it. A handler given (data, len) receives the whole
// payload and parses it again as its own message; the dispatcher calls it only while the room window
// exists with its window.
#pragma once

#include <cstdint>

#include "platform/mfc/cstring.h"

class IRoomMessageHandlers {
 public:
  virtual ~IRoomMessageHandlers() = default;

  // CVideoRoomMainWnd::OnReturnEnter, OnNotifyUserPerform, OnNotifyUserUnPerform, OnNotifyVideoMsgCommon.
  virtual void OnReturnEnter(const char* /*data*/, int /*len*/) {}
  virtual void OnNotifyUserPerform(const char* /*data*/, int /*len*/) {}
  virtual void OnNotifyUserUnPerform(const char* /*data*/, int /*len*/) {}
  virtual void OnNotifyVideoMsgCommon(const char* /*data*/, int /*len*/) {}

  // CVideoChannelInfo::OnNotifyMemberInfo, OnNotifyUpdateWealthInfo.
  virtual void OnNotifyMemberInfo(const char* /*data*/, int /*len*/) {}
  virtual void OnNotifyUpdateWealthInfo(const char* /*data*/, int /*len*/) {}

  // CVideoSceneMsgShowObj::OnNotifyEnter, OnNotifyPresentItem.
  virtual void OnNotifyEnter(const char* /*data*/, int /*len*/) {}
  virtual void OnNotifyPresentItem(const char* /*data*/, int /*len*/) {}

  // CChannelSceneHelper::OnReturnPresentItemInfoList, on the catalogue GetChannelSceneHelper returns.
  virtual void OnReturnPresentItemInfoList(const char* /*data*/, int /*len*/) {}

  // CVideoSingerInfoObj::OnNotifySingerFollowChange.
  virtual void OnNotifySingerFollowChange(const char* /*data*/, int /*len*/) {}

  // The free functions OnReturnPublicChat, OnReturnNotifyGuardState, OnNotifyUserMountInfo.
  virtual void OnReturnPublicChat(const char* /*data*/, int /*len*/) {}
  virtual void OnReturnNotifyGuardState(const char* /*data*/, int /*len*/) {}
  virtual void OnNotifyUserMountInfo(const char* /*data*/, int /*len*/) {}

  // COpenGuardListObj::OnReturnPerformerCherishSeat, OnReturnNotifyCherishSeatChange.
  virtual void OnReturnPerformerCherishSeat(const char* /*data*/, int /*len*/) {}
  virtual void OnReturnNotifyCherishSeatChange(const char* /*data*/, int /*len*/) {}

  // CConsumerRankObj: the rich-fan week and day lists.
  virtual void OnNotifyPerformerRichRednecks(const char* /*data*/, int /*len*/) {}
  virtual void OnNotifyRefreshRichRednecksRank(const char* /*data*/, int /*len*/) {}
  virtual void OnNotifyRefreshRichRedneckPoint(const char* /*data*/, int /*len*/) {}
  virtual void OnNotifyDailyRichRednecks(const char* /*data*/, int /*len*/) {}
  virtual void OnNotifyRefreshDailyRichRednecksRank(const char* /*data*/, int /*len*/) {}
  virtual void OnNotifyRefreshDailyRichRednecksPoint(const char* /*data*/, int /*len*/) {}

  // CVideoPublicChatShowObj, the public chat display: OnNotifyPublicChat, OnNotifySingerWinsActivity,
  // OnNotifySingerAccomplish, OnNotifyChannelRobInfo and OnNotifyKickUserWithTime.
  virtual void OnNotifyPublicChat(const char* /*data*/, int /*len*/) {}
  virtual void OnNotifySingerWinsActivity(const char* /*data*/, int /*len*/) {}
  virtual void OnNotifySingerAccomplish(const char* /*data*/, int /*len*/) {}
  virtual void OnNotifyChannelRobInfo(const char* /*data*/, int /*len*/) {}
  // The kick needs no panel, so the default is the whole handler: for the own user the room window
  // hides, the box is shown over it and the program ends.
  virtual void OnNotifyKickUserWithTime(const char* data, int len);

  // CVideoPublicChatShowObj: the lines the dispatcher's own handlers write. AppendRedPacketNotice
  // with amount 0: the user sent a red packet, otherwise grabbed that amount;
  // AppendRedPacketResultNotice with a total: the packet's total and grabbers, otherwise one
  // grabber's amount and items.
  virtual void AppendHairyCrabCouponNotice(const CString& /*name*/, const CString& /*coupon*/) {}
  virtual void AppendRedPacketNotice(const CString& /*name*/, uint64_t /*channelId*/, uint32_t /*coin*/,
                                     uint32_t /*userId*/) {}
  virtual void AppendRedPacketResultNotice(const CString& /*name*/, uint32_t /*total*/, uint32_t /*grabbers*/,
                                           uint32_t /*coin*/, uint32_t /*packageId*/, uint32_t /*packageNum*/,
                                           uint32_t /*package2Id*/, uint32_t /*package2Num*/) {}
};

IRoomMessageHandlers& RoomMessageHandlers();
// Installs the room's implementation (null: the defaults again).
void SetRoomMessageHandlers(IRoomMessageHandlers* handlers);
