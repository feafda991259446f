/*
 * Each sender fills one protobuf message, stamps it with its message number and passes it to Send,
 * which hands it to the network service. User and channel are read from the app's globals at the
 * moment of sending. Only the grab is split in two: BuildGrabRequest works from its arguments
 * alone, while SendGrabRedPacket gathers the user, clock, check code and channel for it.
 */
#include "orvanta/gifts/redpackets/RedPacketRequests.h"

#include "BaseMsg.pb.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/core/Crc32Checked.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/VideoChannelInfo.h"

namespace {

// Without a network service the message is dropped, and the caller gets no sign of it.
void Send(const google::protobuf::MessageLite& message) {
  if (CClientNetService* service = CClientNetService::GetInstance()) service->SendProtoMessage(message);
}

// Keeps the low 32 bits only: a channel id of 0x100000005 gives 5.
uint32_t CurrentChannelLow() {
  return static_cast<uint32_t>(CurrentChannelId());
}

}  // namespace

KChannelMsg::ReqGetChannelRedPacket20160825 BuildGrabRequest(const RedPacketEntry& entry, uint32_t userId,
                                                             uint32_t time, uint32_t checkCode,
                                                             uint64_t currentChannel) {
  KChannelMsg::ReqGetChannelRedPacket20160825 request;
  request.set_msg(eReqGetChannelRedPacket20160825);
  request.set_id(entry.id);
  request.set_channelid(entry.channelId);
  // An entry without a password leaves the field unset instead of sending an empty text.
  if (entry.HasPassword()) request.set_passwd(entry.password);
  request.set_time(time);
  request.set_crc32(checkCode);
  request.set_selfchannelid(static_cast<uint32_t>(currentChannel));
  request.set_selfuserid(userId);
  return request;
}

void SendGrabRedPacket(RedPacketEntry entry) {
  const uint32_t userId = OwnUserId();
  const uint32_t time = GetServerTime();
  CCrc32Checked_Manager* check = CCrc32Checked_Manager::GetInstance();
  // The code is made for this very second, so the same `time` has to go into the message; a second
  // reading of the clock could already differ.
  const uint32_t code = check ? check->GetCheckCode(userId, time) : 0;
  Send(BuildGrabRequest(entry, userId, time, code, CurrentChannelId()));
}

void SendRedPacketDetailRequest(uint32_t packetId) {
  KChannelMsg::ReqChannelRedPacketDetail20160204 request;
  request.set_msg(eReqChannelRedPacketDetail20160204);
  request.set_id(packetId);
  // The packet's channel goes out as the full id, the own channel below as its low 32 bits.
  request.set_channelid(CurrentChannelId());
  request.set_selfuserid(OwnUserId());
  request.set_selfchannelid(CurrentChannelLow());
  Send(request);
}

void SendFansRedPacketInfoRequest() {
  KChannelMsg::ReqFansRedPacketInfoK request;
  request.set_msg(eReqFansRedPacketInfoK);
  request.set_selfuserid(OwnUserId());
  // This request carries the performer's id in the field that the other senders fill with the
  // channel.
  request.set_selfchannelid(CurrentPerformerId());
  Send(request);
}

void SendRedPacketConfigureRequest() {
  KChannelMsg::ReqChannelRedpacketConfigure request;
  request.set_msg(eReqChannelRedpacketConfigure);
  request.set_selfuserid(OwnUserId());
  request.set_selfchannelid(CurrentChannelLow());
  Send(request);
}

void SendRedPacketDefaultPasswordRequest() {
  KChannelMsg::ReqRedPacketDefaultPasswd request;
  request.set_msg(eReqRedPacketDefaultPasswd);
  request.set_selfuserid(OwnUserId());
  request.set_selfchannelid(CurrentChannelLow());
  Send(request);
}

void SendGiveRedPacket(uint32_t amount, uint32_t count, uint32_t kind, const std::string& password) {
  KChannelMsg::ReqGiveChannelRedPacket20160428 request;
  request.set_msg(eReqGiveChannelRedPacket20160428);
  request.set_coin(amount);
  request.set_count(count);
  request.set_flag(kind);
  request.set_type(1);
  if (!password.empty()) request.set_passwd(password);
  request.set_selfuserid(OwnUserId());
  request.set_selfchannelid(CurrentChannelLow());
  Send(request);
}
