#include "orvanta/gifts/effects/GiftEffectPlayObj.h"

int CGiftEffectPlayObj::Init(CWnd* owner, CSkinObjResBaseCom* /*form*/, CSkinObjResBaseCom* giftControl) {
  m_pOwner = owner;
  m_pGiftControl = giftControl;
  return 1;
}

void CGiftEffectPlayObj::AddEffect(const GiftEffectInfo& /*info*/) {}

int CGiftEffectPlayObj::OnTimer(UINT /*id*/) {
  return 0;
}

int CGiftEffectPlayObj::OnFreeDraw(const SKLFreeDrawInfo* /*info*/) {
  return 0;
}

int CGiftEffectPlayObj::OnComboSend() {
  return 1;
}
