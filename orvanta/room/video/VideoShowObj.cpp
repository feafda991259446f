#include "orvanta/room/video/VideoShowObj.h"

CWnd* g_pVideoShowOwnerWnd = nullptr;

CVideoShowObj::~CVideoShowObj() {
  // The pointer names the room this view lives in; it must not outlive it.
  if (m_pRoom && g_pVideoShowOwnerWnd == m_pRoom) g_pVideoShowOwnerWnd = nullptr;
}

int CVideoShowObj::InitUI(CSkinObjResBaseCom* root, CWnd* room) {
  if (!root || !room) return 0;
  m_pRoot = root;
  m_pRoom = room;
  g_pVideoShowOwnerWnd = room;
  CSkinObjResBaseCom* live = root->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_VideoLive", 0);
  if (live) m_pVideoCtrl = live->GetObjectByCaption(SKL_TYPE_FREEDRAW, u"SKLFreeDrawCtrl_VideoLive", 0);
  if (!m_pVideoCtrl) return 1;
  if (CSkinObjResBaseCom* bar = m_pVideoCtrl->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_Control", 0)) {
    m_pVolume = bar->GetObjectByCaption(SKL_TYPE_SLIDER, u"SliderBar_Voice", 0);
    m_pSpeaker = bar->GetObjectByCaption(SKL_TYPE_CHECKBOX, u"CheckBox_Speaker", 0);
  }
  if (CSkinObjResBaseCom* singer = m_pVideoCtrl->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_SingerInfo", 0))
    m_singerInfo.InitUI(singer, room);
  m_luckyDoor.Init(m_pVideoCtrl->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_BlessDoor", 0), room);
  return 1;
}

void CVideoShowObj::StartVideo(int /*performerId*/) {}

void CVideoShowObj::StopVideo() {}

int CVideoShowObj::OnTimer(UINT /*id*/) {
  return 0;
}

int CVideoShowObj::OnClick(CSkinObjResBaseCom* /*control*/) {
  return 0;
}

int CVideoShowObj::OnMouseLeave(CSkinObjResBaseCom* /*control*/) {
  return 0;
}

int CVideoShowObj::OnFreeDraw(const SKLFreeDrawInfo* /*info*/) {
  return 0;
}

int CVideoShowObj::OnVolumeSlider() {
  return 1;
}

int CVideoShowObj::OnSpeakerCheck(int /*state*/) {
  return 1;
}
