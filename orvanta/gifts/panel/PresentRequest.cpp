/*
 * Builds a gift request from the item, count and payment mode plus the performer, user and channel
 * current at that moment, serialises it and hands the bytes to the network service. A request that
 * does not fit or cannot be serialised is logged and dropped; without a network service nothing is
 * sent or logged. Performer and count are not checked here, so callers must do it first.
 */
#include "orvanta/gifts/panel/PresentRequest.h"

#include <vector>

#include "BaseMsg.pb.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/VideoChannelInfo.h"

namespace {
constexpr size_t kSendBuffer = 65532;
}  // namespace

KChannelMsg::RequestPresentItemKChannel MakePresentRequest(uint32_t itemId, uint32_t count,
                                                           KChannelMsg::PAY_MODE_KCHANNEL_CODE payway) {
  KChannelMsg::RequestPresentItemKChannel request;
  request.set_msg(eRequestPresentItemKChannel);
  request.set_performerid(CurrentPerformerId());
  request.set_itemid(itemId);
  request.set_itemnum(count);
  request.set_payway(payway);
  request.set_userid(OwnUserId());
  request.set_channelid(CurrentChannelId());
  return request;
}

void SendPresentRequest(uint32_t itemId, uint32_t count, KChannelMsg::PAY_MODE_KCHANNEL_CODE payway) {
  const KChannelMsg::RequestPresentItemKChannel request = MakePresentRequest(itemId, count, payway);
  std::vector<uint8_t> buffer(kSendBuffer, 0);
  // Measured first, because the size both guards the 65532-byte buffer and becomes the length
  // sent.
  const size_t size = request.ByteSizeLong();
  // An empty frame would reach the server as a message of nothing: a request that cannot be
  // serialised is not sent at all.
  if (size > buffer.size() || !request.SerializeToArray(buffer.data(), static_cast<int>(size))) {
    WriteLog("[SendPresentRequest] 礼物请求序列化失败，不发送\n");
    return;
  }
  if (CClientNetService* net = CClientNetService::GetInstance())
    net->Send(buffer.data(), static_cast<uint32_t>(size));
}
