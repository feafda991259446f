// The jobs of the channel model: the performer's profile fetched when the performer changes, the
// member list (online count, own wealth) and wealth changes applied. The data is CVideoChannelInfo.
// UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "KChannelMsg.pb.h"
#include "orvanta/app/web/HttpObserver.h"

class IChannelModelView;

class CChannelModel {
 public:
  // `view` may be null (no room window): then only the data and the host hear of changes.
  explicit CChannelModel(IChannelModelView* view = nullptr) : m_pView(view) {}

  void SetView(IChannelModelView* view) { m_pView = view; }

  void SetPerformer(uint32_t performerId);
  bool OnPerformerInfoReply(bool ok, const uint8_t* data, unsigned long size);
  // True when the notice was for the current channel.
  bool OnNotifyMemberInfo(const KChannelMsg::NotifyMemberInfoKChannel& notice);
  bool OnNotifyUpdateWealthInfo(const KChannelMsg::NotifyUpdateWealthInfoKChannel& notice);
  std::string GetPerformerNick() const;

 private:
  IChannelModelView* m_pView;
  CHttpObserver m_http;  // the pending profile request goes with the model
};
