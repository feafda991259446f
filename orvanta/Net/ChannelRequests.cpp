/*
 * Builds channel requests as protobuf messages and sends them through the network service
 * singleton, giving false when there is no service. Chat text is converted to 8-bit and cut before
 * it enters its message.
 */
#include "orvanta/Net/ChannelRequests.h"

#include "BaseMsg.pb.h"
#include "KChannelMsg.pb.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/VideoChannelInfo.h"

namespace {

constexpr size_t kChatTextLimit = 128;

bool IsLeadByte(unsigned char c) {
  return c >= 0x81 && c <= 0xFE;
}

}  // namespace

std::string CutAnsiText(const std::string& ansi, size_t limit) {
  size_t end = 0;
  while (end < ansi.size() && ansi[end] != '\0') {
    const size_t width = IsLeadByte(static_cast<unsigned char>(ansi[end])) ? 2 : 1;
    // A two-byte character that would cross the limit, or whose second byte is missing, is left
    // out whole: with limit 128 and a lead byte at 127, 127 + 2 exceeds 128, so the text ends at
    // 127 bytes.
    if (end + width > limit || end + width > ansi.size()) break;
    end += width;
  }
  return ansi.substr(0, end);
}

bool SendRequestLeaveKChannel(uint32_t userId, uint64_t channelId) {
  CClientNetService* service = CClientNetService::GetInstance();
  if (!service) return false;
  KChannelMsg::RequestLeaveKChannel leave;
  leave.set_msg(eRequestLeaveKChannel);
  leave.set_userid(userId);
  leave.set_channelid(channelId);
  return service->SendProtoMessage(leave);
}

bool SendRequestPublicChatKChannel(const CString& text) {
  CClientNetService* service = CClientNetService::GetInstance();
  if (!service) return false;
  KChannelMsg::RequestPublicChatKChannel chat;
  chat.set_msg(eRequestPublicChatKChannel);
  // With no character or channel object the matching id stays unset, and the request is still
  // sent.
  if (const CMainCharacter* me = CMainCharacter::GetInstance()) chat.set_userid(me->m_dwUserId);
  if (const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance())
    chat.set_channelid(channel->m_nChannelId);
  chat.set_text(CutAnsiText(WideToAnsi(text), kChatTextLimit));
  return service->SendProtoMessage(chat);
}
