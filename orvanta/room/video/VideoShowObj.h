// The video view: the performer's picture with its control bar, the anchor panel, the free-present
// floaters and the lucky-door widget drawn over it.
#pragma once

#include "orvanta/app/core/TimerManager.h"
#include "orvanta/gifts/effects/FreePresentEffectObj.h"
#include "orvanta/gifts/events/FuLinMenMgrObj.h"
#include "orvanta/room/info/VideoSingerInfoObj.h"
#include "orvanta/room/video/Cffplay.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CVideoShowObj : public ITimerCallBack {
 public:
  CVideoShowObj() = default;
  ~CVideoShowObj() override;
  CVideoShowObj(const CVideoShowObj&) = delete;
  CVideoShowObj& operator=(const CVideoShowObj&) = delete;

  // The room's "UIForm_Video" and the room; 0 when either is missing, else 1. Publishes the room as
  // g_pVideoShowOwnerWnd, binds the picture and its control bar, then the anchor panel and the
  // lucky-door widget on the picture.
  int InitUI(CSkinObjResBaseCom* root, CWnd* room);
  void StartVideo(int performerId);
  void StopVideo();
  int OnTimer(UINT id) override;
  // 1 when taken, else 0.
  int OnClick(CSkinObjResBaseCom* control);
  int OnMouseLeave(CSkinObjResBaseCom* control);
  // 1 when the record is for the video picture, else 0.
  int OnFreeDraw(const SKLFreeDrawInfo* info);
  // The volume slider moved; 1.
  int OnVolumeSlider();
  // The speaker check box changed to `state`; 1.
  int OnSpeakerCheck(int state);

  // The room sets it when the mouse enters the picture.
  void SetHover(bool hover) { m_bHover = hover ? 1 : 0; }
  bool IsHover() const { return m_bHover != 0; }

  CSkinObjResBaseCom* GetVideoCtrl() const { return m_pVideoCtrl; }   // "SKLFreeDrawCtrl_VideoLive"
  CSkinObjResBaseCom* GetVolumeSlider() const { return m_pVolume; }   // "SliderBar_Voice"
  CSkinObjResBaseCom* GetSpeakerCheck() const { return m_pSpeaker; }  // "CheckBox_Speaker"
  Cffplay& GetPlayer() { return m_player; }
  CVideoSingerInfoObj& GetSingerInfo() { return m_singerInfo; }
  CFreePresentEffectObj& GetFreePresentEffect() { return m_freePresent; }
  CFuLinMenMgrObj& GetLuckyDoor() { return m_luckyDoor; }

 private:
  CSkinObjResBaseCom* m_pRoot = nullptr;
  CWnd* m_pRoom = nullptr;
  CSkinObjResBaseCom* m_pVideoCtrl = nullptr;
  CSkinObjResBaseCom* m_pVolume = nullptr;
  CSkinObjResBaseCom* m_pSpeaker = nullptr;
  Cffplay m_player;
  uint8_t m_bHover = 0;
  CVideoSingerInfoObj m_singerInfo;
  CFreePresentEffectObj m_freePresent;
  CFuLinMenMgrObj m_luckyDoor;
};

// The room window the video view paints into, set by CVideoShowObj::InitUI; null before and after.
extern CWnd* g_pVideoShowOwnerWnd;
