// The red-packet requests the windows send to the channel server; each sender fills its message
// from the own user, the current channel and the server clock, and ignores the send's result.
#pragma once

#include <cstdint>
#include <string>

#include "KChannelMsg.pb.h"
#include "orvanta/gifts/redpackets/RedPacketEntry.h"

// ReqGetChannelRedPacket20160825 (8294) for `entry` as of server second `time`, with the check code
// of the user and that second.
KChannelMsg::ReqGetChannelRedPacket20160825 BuildGrabRequest(const RedPacketEntry& entry, uint32_t userId,
                                                             uint32_t time, uint32_t checkCode,
                                                             uint64_t currentChannel);
// Grabs the packet now: the current server second and its check code (0 without the check-code
// service).
void SendGrabRedPacket(RedPacketEntry entry);

// ReqChannelRedPacketDetail20160204 (8300).
void SendRedPacketDetailRequest(uint32_t packetId);
// The send window's opening requests: ReqFansRedPacketInfoK (8306, about the performer on the air),
// ReqChannelRedpacketConfigure (8302) and ReqRedPacketDefaultPasswd (8304).
void SendFansRedPacketInfoRequest();
void SendRedPacketConfigureRequest();
void SendRedPacketDefaultPasswordRequest();
// ReqGiveChannelRedPacket20160428 (8292) of type 1; an empty password is not written.
void SendGiveRedPacket(uint32_t amount, uint32_t count, uint32_t kind, const std::string& password);
