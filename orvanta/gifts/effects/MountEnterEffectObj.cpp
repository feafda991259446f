#include "orvanta/gifts/effects/MountEnterEffectObj.h"

int CMountEnterEffectObj::Init(CWnd* owner, CSkinObjResBaseCom* form) {
  m_pOwner = owner;
  m_pForm = form;
  return 1;
}

void CMountEnterEffectObj::AddEntry(const MountEnterInfo& /*info*/) {}

void CMountEnterEffectObj::OnHeadImage(uint32_t /*userId*/, uint32_t /*customHead*/, uint32_t /*defaultHead*/,
                                       const CString& /*path*/) {}

int CMountEnterEffectObj::OnTimer(UINT /*id*/) {
  return 0;
}

int CMountEnterEffectObj::OnFreeDraw(const SKLFreeDrawInfo* /*info*/) {
  return 0;
}
