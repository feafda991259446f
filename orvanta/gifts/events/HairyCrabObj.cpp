#include "orvanta/gifts/events/HairyCrabObj.h"

bool CHairyCrabObj::Init(CSkinObjResBaseCom* page, CWnd* owner) {
  if (!page || !owner) return false;
  m_pPage = page;
  m_pOwner = owner;
  return true;
}

void CHairyCrabObj::OnActivitySwitchChanged() {}

void CHairyCrabObj::OnRankList(const uint8_t* /*packet*/, uint32_t /*length*/) {}

void CHairyCrabObj::OnCouponList(const uint8_t* /*packet*/, uint32_t /*length*/) {}

void CHairyCrabObj::OnHeadImage(uint32_t /*userId*/, uint32_t /*customHead*/, uint32_t /*defaultHead*/,
                                const CString& /*path*/) {}

void CHairyCrabObj::AppendCouponMessage(const CString& /*name*/, const CString& /*discount*/) {}

bool CHairyCrabObj::OnMouseEnter(CSkinObjResBaseCom* /*control*/) {
  return false;
}

int CHairyCrabObj::OnTimer(UINT /*id*/) {
  return 0;
}
