// Free-present floaters: small icons rising over the video picture, one per free gift sent.
#pragma once

#include "KChannelMsg.pb.h"
#include "platform/win/types.h"

class CFreePresentEffectObj {
 public:
  CFreePresentEffectObj() = default;
  CFreePresentEffectObj(const CFreePresentEffectObj&) = delete;
  CFreePresentEffectObj& operator=(const CFreePresentEffectObj&) = delete;

  void OnNotifyFreePresentItem(const KChannelMsg::NotifyFreePresentItemKChannel& message);
  void StartBurst();
  // Paints the floaters into the video view's composing DC; 1.
  int Draw(HDC hdc);
};
