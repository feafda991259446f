#include "orvanta/gifts/events/SunshineItemCollectObj.h"

bool CSunshineItemCollectObj::Init(CSkinObjResBaseCom* form, CWnd* owner) {
  if (!form || !owner) return false;
  m_pForm = form;
  m_pOwner = owner;
  return true;
}

int CSunshineItemCollectObj::OnButtonClick(CSkinObjResBaseCom* /*control*/) {
  return 0;
}

int CSunshineItemCollectObj::OnMouseLeave() {
  return 0;
}

void CSunshineItemCollectObj::OnNotifyUserSunInfo(const KChannelMsg::NotifyUserSunInfoKChannel& /*message*/) {
}

void CSunshineItemCollectObj::OnNotifySingerGameTicket(
    const KChannelMsg::NotifySingerGameTicketKChannel& /*message*/) {}

int CSunshineItemCollectObj::OnTimer(UINT /*id*/) {
  return 0;
}
