#include "orvanta/gifts/events/FuLinMenMgrObj.h"

bool CFuLinMenMgrObj::Init(CSkinObjResBaseCom* bag, CWnd* owner) {
  if (!bag || !owner) return false;
  m_pBag = bag;
  m_pOwner = owner;
  return true;
}

int CFuLinMenMgrObj::Draw(HDC /*hdc*/, const RECT* /*target*/, const RECT* /*update*/) {
  return 1;
}

int CFuLinMenMgrObj::OnMouseEnter() {
  return 1;
}

void CFuLinMenMgrObj::OnNotifySingerFuLinMenInfo(const KChannelMsg::NotifySingerFuLinMenInfo& /*message*/) {}

void CFuLinMenMgrObj::OnRtnRobFuLinMen(const KChannelMsg::RtnRobFuLinMen& /*message*/) {}

void CFuLinMenMgrObj::SetProgress(uint32_t /*door*/, uint32_t /*percent*/) {}

int CFuLinMenMgrObj::OnTimer(UINT /*id*/) {
  return 0;
}

void OnNotifyFuLinMenStatusInfo(const KChannelMsg::NotifyFuLinMenStatusInfo& /*message*/) {}
