#include "orvanta/gifts/effects/FreePresentEffectObj.h"

void CFreePresentEffectObj::OnNotifyFreePresentItem(
    const KChannelMsg::NotifyFreePresentItemKChannel& /*message*/) {}

void CFreePresentEffectObj::StartBurst() {}

int CFreePresentEffectObj::Draw(HDC /*hdc*/) {
  return 1;
}
