// Free-present floaters: small icons rising over the video picture, one per free gift sent, and the
// burst at the picture's bottom that releases more of them.
#pragma once

#include "KChannelMsg.pb.h"
#include "orvanta/gifts/effects/FreePresentFloats.h"
#include "platform/win/types.h"

class CFreePresentEffectObj {
 public:
  CFreePresentEffectObj() = default;
  CFreePresentEffectObj(const CFreePresentEffectObj&) = delete;
  CFreePresentEffectObj& operator=(const CFreePresentEffectObj&) = delete;

  void OnNotifyFreePresentItem(const KChannelMsg::NotifyFreePresentItemKChannel& message);
  // Only while the hairy-crab activity (switch 10) is on.
  void StartBurst();
  // Ages the floaters by one paint and paints them into the video view's composing DC; a null DC
  // only skips the painting. 1.
  int Draw(HDC hdc);

  const CFreePresentFloats& floats() const { return m_floats; }

 private:
  CFreePresentFloats m_floats;
};
