#include "orvanta/gifts/effects/BroadcastEffectObj.h"

#include "orvanta/gifts/BroadcastInfo.h"

void CBroadcastEffectObj::Init(CWnd* owner, CSkinObjResBaseCom* form) {
  m_pOwner = owner;
  m_pForm = form;
}

void CBroadcastEffectObj::AddBroadcast(const BroadcastInfo& /*info*/) {}

int CBroadcastEffectObj::OnTimer(UINT /*id*/) {
  return 0;
}

int CBroadcastEffectObj::OnFreeDraw(const SKLFreeDrawInfo* /*info*/) {
  return 0;
}

int CBroadcastEffectObj::OnClick(CSkinObjResBaseCom* /*control*/) {
  return 0;
}
